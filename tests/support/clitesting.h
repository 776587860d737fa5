// SPDX-License-Identifier: MIT
#pragma once

// Running the built tessik-cli from a test, and the pictures the command-line tests write.

#include "testsupport.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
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
    bool normalExit = false; // it exited, rather than being ended by a signal
};

// How a test runs tessik-cli, beyond its arguments: CliRunOptions().standardInput(file)...
struct CliRunOptions
{
    QString stdoutFile; // where its standard output goes, when given
    QString stdinFile; // what it reads as its standard input, when given
    QString workingFolder; // the folder it runs in, when given
    qint64 memoryLimitKiB = 0; // its address space, set with the shell's ulimit; 0 for none
    int timeoutMs = 60000;
    QStringList environment; // NAME=VALUE: variables it gets in place of the test's own
    QStringList unsetVariables; // taken out of its environment

    CliRunOptions &standardOutput(const QString &file)
    {
        stdoutFile = file;
        return *this;
    }
    CliRunOptions &standardInput(const QString &file)
    {
        stdinFile = file;
        return *this;
    }
    CliRunOptions &inFolder(const QString &folder)
    {
        workingFolder = folder;
        return *this;
    }
    CliRunOptions &memoryLimit(qint64 kiB)
    {
        memoryLimitKiB = kiB;
        return *this;
    }
    CliRunOptions &timeout(int milliseconds)
    {
        timeoutMs = milliseconds;
        return *this;
    }
    CliRunOptions &withVariable(const QString &name, const QString &value)
    {
        environment << name + QLatin1Char('=') + value;
        return *this;
    }
    CliRunOptions &withoutVariable(const QString &name)
    {
        unsetVariables.append(name);
        return *this;
    }
};

// The test's environment with the changes `how` asks for.
inline QProcessEnvironment cliEnvironment(const CliRunOptions &how)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString &name : how.unsetVariables)
        environment.remove(name);
    for (const QString &variable : how.environment)
        environment.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
    return environment;
}

// Runs tessik-cli to its end and fails the test unless it exits normally within the time given.
inline CliResult runCli(const QStringList &args, const CliRunOptions &how = CliRunOptions())
{
    QProcess process;
    if (!how.stdoutFile.isEmpty())
        process.setStandardOutputFile(how.stdoutFile);
    if (!how.stdinFile.isEmpty())
        process.setStandardInputFile(how.stdinFile);
    if (!how.workingFolder.isEmpty())
        process.setWorkingDirectory(how.workingFolder);
    process.setProcessEnvironment(cliEnvironment(how));
    if (how.memoryLimitKiB > 0)
        process.start(QStringLiteral("sh"),
                      QStringList { QStringLiteral("-c"),
                                    QStringLiteral("ulimit -v %1 && exec \"$0\" \"$@\"").arg(how.memoryLimitKiB),
                                    cliProgram() }
                          + args);
    else
        process.start(cliProgram(), args);
    EXPECT_TRUE(process.waitForFinished(how.timeoutMs)) << "tessik-cli did not finish";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    return CliResult { process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError(),
                       process.exitStatus() == QProcess::NormalExit };
}

// Whether this test program runs under the address sanitizer, which reserves far more address
// space than a memory limit for a run leaves.
inline bool underAddressSanitizer()
{
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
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
