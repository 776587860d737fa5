// SPDX-License-Identifier: MIT
#pragma once

// Running the built tessik-cli from a test, and the pictures the command-line tests write.

#include "testsupport.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace tessik::test {

inline QString cliProgram()
{
    return binDir() + QStringLiteral("/tessik-cli");
}

struct CliResult
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs tessik-cli to its end (a minute at most) and fails the test unless it exits normally.
// Standard output goes to `stdoutFile` when one is given.
inline CliResult runCli(const QStringList &args, const QString &stdoutFile = {})
{
    QProcess process;
    if (!stdoutFile.isEmpty())
        process.setStandardOutputFile(stdoutFile);
    process.start(cliProgram(), args);
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    return CliResult { process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError() };
}

// A bitmap of `width` x `height` pixels of colours drawn from `seed`: nearly every pixel starts
// a new colour on the page, so the page is large (about 31 bytes a pixel).
inline void writeNoisePicture(const QString &path, int width, int height, quint32 seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, random.generate() | 0xFF000000u);
    }
    ASSERT_TRUE(image.save(path, "BMP")) << path.toStdString();
}

// What a run may have left in `folder`: every hidden entry, the temporary pages among them
// (a temporary page is named "." plus the page's name and a random end).
inline QStringList temporaryPages(const QString &folder)
{
    return QDir(folder)
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
        .filter(QRegularExpression(QStringLiteral("^\\.")));
}

} // namespace tessik::test
