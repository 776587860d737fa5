// SPDX-License-Identifier: MIT
#include "asciitext.h"
#include "textfile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using tessik::inputs::joinLines;
using tessik::inputs::readAsciiText;

namespace {

struct JoinCase
{
    const char *name;
    const char *text;
    const char *joined;
};

class JoinLines : public ::testing::TestWithParam<JoinCase>
{
};

TEST_P(JoinLines, DropsEveryLineEnd)
{
    EXPECT_EQ(joinLines(QString::fromUtf8(GetParam().text)), GetParam().joined);
}

INSTANTIATE_TEST_SUITE_P(Table, JoinLines,
                         ::testing::Values(JoinCase { "LineFeeds", "AB\nCD\n", "ABCD" },
                                           JoinCase { "CarriageReturnLineFeeds", "AB\r\nCD\r\n", "ABCD" },
                                           JoinCase { "CarriageReturns", "AB\rCD", "ABCD" },
                                           JoinCase { "Mixed", "A\rB\nC\r\nD", "ABCD" },
                                           JoinCase { "EmptyLines", "\n\nA\n\n", "A" },
                                           JoinCase { "NoLineEnd", "  a b  ", "  a b  " }, JoinCase { "Empty", "", "" },
                                           JoinCase { "Unicode", "\xE6\x97\xA5\n\xC3\xA9", "\xE6\x97\xA5\xC3\xA9" }),
                         [](const auto &row) { return std::string(row.param.name); });

TEST(AsciiText, ReadsAndJoinsAFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("picture.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("AB\nCD\r\n<&>\n");
    file.close();
    const auto text = readAsciiText(path);
    ASSERT_TRUE(text.ok()) << text.error.toStdString();
    EXPECT_EQ(text.text, "ABCD<&>");
}

TEST(AsciiText, MissingFileOrFolderGivesAReasonNamingIt)
{
    QTemporaryDir dir;
    const auto missing = readAsciiText(dir.filePath("nothing.txt"));
    EXPECT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error.contains("nothing.txt")) << missing.error.toStdString();
    EXPECT_TRUE(missing.error.contains("the file does not exist")) << missing.error.toStdString();
    const auto folder = readAsciiText(dir.path());
    EXPECT_FALSE(folder.ok());
    EXPECT_TRUE(folder.error.contains("folder")) << folder.error.toStdString();
}

TEST(AsciiText, FileOverTheLimitIsRefusedSayingTheLimit)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("huge.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Sparse: the size is what counts, and it is checked before anything is read.
    ASSERT_TRUE(file.resize(tessik::platform::MaxTextFileBytes + 1));
    file.close();
    const auto huge = readAsciiText(path);
    EXPECT_FALSE(huge.ok());
    EXPECT_TRUE(huge.error.contains("huge.txt")) << huge.error.toStdString();
    EXPECT_TRUE(huge.error.contains("larger than the 64 MB a text file may have")) << huge.error.toStdString();

    ASSERT_TRUE(file.resize(tessik::platform::MaxTextFileBytes));
    EXPECT_TRUE(readAsciiText(path).ok()) << "a file of exactly the limit is read";
}

} // namespace
