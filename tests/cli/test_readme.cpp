// SPDX-License-Identifier: MIT
// The README's examples of the command line, run as written there: from the top of a
// checkout (here a scratch copy of the files they name), with the built program.

#include "clitesting.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using tessik::test::fileContents;

namespace {

// The shell lines of the first code block under "## The command line".
QStringList readmeExamples()
{
    const QString readme = QString::fromUtf8(fileContents(QStringLiteral(TESSIK_SOURCE_DIR "/README.md")));
    const qsizetype section = readme.indexOf(QLatin1String("\n## The command line\n"));
    if (section < 0)
        return {};
    const qsizetype start = readme.indexOf(QLatin1String("```sh\n"), section);
    const qsizetype end = readme.indexOf(QLatin1String("\n```"), start + 1);
    if (start < 0 || end < 0 || readme.indexOf(QLatin1String("\n## "), section + 1) < start)
        return {};
    return readme.mid(start + 6, end - start - 6).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool copyFolder(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        return false;
    for (const QString &name : QDir(from).entryList(QDir::Files)) {
        if (!QFile::copy(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name))
            return false;
    }
    return true;
}

TEST(Readme, CommandLineExamplesRunAsWritten)
{
    const QStringList lines = readmeExamples();
    ASSERT_EQ(lines.size(), 3) << lines.join(QLatin1Char('\n')).toStdString();
    QTemporaryDir top;
    ASSERT_TRUE(top.isValid());
    ASSERT_TRUE(copyFolder(QStringLiteral(TESSIK_SOURCE_DIR "/examples"), top.filePath(QStringLiteral("examples"))));
    ASSERT_TRUE(copyFolder(QStringLiteral(TESSIK_SOURCE_DIR "/resources/icons"),
                           top.filePath(QStringLiteral("resources/icons"))));
    ASSERT_TRUE(QDir().mkpath(top.filePath(QStringLiteral("build/bin"))));
    ASSERT_TRUE(QFile::link(tessik::test::cliProgram(), top.filePath(QStringLiteral("build/bin/tessik-cli"))));

    for (const QString &line : lines) {
        QProcess shell;
        shell.setWorkingDirectory(top.path());
        shell.start(QStringLiteral("/bin/sh"), { QStringLiteral("-ec"), line });
        ASSERT_TRUE(shell.waitForFinished(60000)) << line.toStdString();
        EXPECT_EQ(shell.exitCode(), 0) << line.toStdString() << "\n" << shell.readAllStandardError().toStdString();
    }

    // The logo at half its 64 x 64 pixels, titled, in bold on white.
    const QByteArray logo = fileContents(top.filePath(QStringLiteral("logo.htm")));
    EXPECT_TRUE(logo.startsWith("<html><head><meta charset=\"utf-8\"><title>Our logo</title>"
                                "<style>pre font{line-height:2ch}</style></head>"
                                "<body bgcolor=\"#FFFFFF\">"))
        << logo.left(200).toStdString();
    EXPECT_TRUE(logo.contains("<b>"));
    EXPECT_EQ(logo.count("\r\n"), 33);

    // The poem's characters, one per pixel of the picture read from standard input, 32 x 16 of
    // them: every cell has its character, so the whole picture shows.
    const QByteArray poem = fileContents(top.filePath(QStringLiteral("poem.htm")));
    EXPECT_TRUE(poem.contains("<pre><code><font size=\"1\"><font color=\"#FFFFFF\">A brush of let</font>"))
        << poem.left(200).toStdString();
    EXPECT_EQ(poem.count("\r\n"), 17);
    const qsizetype body = poem.indexOf("<pre>");
    QString cells = QString::fromUtf8(poem.mid(body, poem.indexOf("</pre>") - body));
    cells.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    const QStringList rows = cells.split(QStringLiteral("\r\n"));
    ASSERT_EQ(rows.size(), 17);
    for (qsizetype i = 0; i < 16; ++i)
        EXPECT_EQ(rows[i].size(), 32) << "row " << i << ": " << rows[i].toStdString();

    // One page per picture, each 40 cells wide; the icons are square, so 40 rows too.
    QStringList expected { QStringLiteral("logo.htm") };
    for (const QString &icon :
         QDir(QStringLiteral(TESSIK_SOURCE_DIR "/resources/icons")).entryList({ QStringLiteral("*.png") }))
        expected << QString(icon).replace(QLatin1String(".png"), QLatin1String(".htm"));
    expected.sort();
    EXPECT_EQ(QDir(top.filePath(QStringLiteral("pages"))).entryList(QDir::Files, QDir::Name), expected);
    for (const QString &page : expected) {
        const QByteArray bytes = fileContents(top.filePath(QStringLiteral("pages/") + page));
        EXPECT_EQ(bytes.count("\r\n"), 41) << page.toStdString();
    }
}

} // namespace
