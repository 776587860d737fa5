// SPDX-License-Identifier: MIT
// tessik-cli writes a page file while its JPEG, PNG or WebP picture is decoded; the page on
// standard output is made from the picture decoded whole. Both must be the same page, and a
// picture that fails, wherever it fails, must give the same message and exit status, leaving
// the old page as it was.

#include "clitesting.h"
#include "rowpictures.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using tessik::test::CliResult;
using tessik::test::CliRunOptions;
using tessik::test::fileContents;
using tessik::test::runCli;
using tessik::test::writeFileContents;

namespace {

TEST(CliStreamed, APageFileIsThePageOfThePictureDecodedWhole)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ascii = dir.filePath("ascii.txt");
    writeFileContents(ascii, "The quick brown fox jumps over the lazy dog. \xC3\xA9t\xC3\xA9 ");
    // Sizes that keep, skip and repeat rows and columns; the two encoders; the pixels as
    // stored; a page in bands (the large pictures at their own size) and one in order.
    const QList<QStringList> variants {
        {},
        { "-s", "37", "--tolerance", "6" },
        { "-s", "180", "--ascii", ascii, "--fill", "#" },
        { "--width", "77", "--no-auto-rotate", "-f", "ansi", "--colors", "256" },
    };
    const QString page = dir.filePath("page.htm");
    const QString onStandardOutput = dir.filePath("stdout.htm");
    int written = 0;
    for (const tessik::test::RowPicture &picture : tessik::test::rowPictures()) {
        const QString path = dir.filePath(picture.name);
        writeFileContents(path, picture.bytes);
        for (const QStringList &variant : variants) {
            SCOPED_TRACE((picture.name + QLatin1Char(' ') + variant.join(QLatin1Char(' '))).toStdString());
            writeFileContents(page, "the old page");
            const CliResult toFile = runCli(QStringList { "-q", "-o", page } + variant + QStringList { path });
            const CliResult toOutput = runCli(QStringList { "-q", "-o", "-" } + variant + QStringList { path },
                                              CliRunOptions().standardOutput(onStandardOutput));
            EXPECT_EQ(toFile.exitCode, toOutput.exitCode);
            EXPECT_EQ(toFile.err.toStdString(), toOutput.err.toStdString());
            if (picture.fails) {
                EXPECT_EQ(toFile.exitCode, 1);
                EXPECT_TRUE(toFile.err.contains("Cannot read")) << toFile.err.toStdString();
                EXPECT_EQ(fileContents(page), QByteArray("the old page"));
                continue;
            }
            ASSERT_EQ(toFile.exitCode, 0) << toFile.err.toStdString();
            const QByteArray streamed = fileContents(page);
            EXPECT_GT(streamed.size(), 100);
            EXPECT_TRUE(streamed == fileContents(onStandardOutput)) << "the pages differ";
            ++written;
        }
    }
    EXPECT_GT(written, 60);
}

} // namespace
