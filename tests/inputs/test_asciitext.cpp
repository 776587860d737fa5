// SPDX-License-Identifier: MIT
#include "asciitext.h"
#include "testsupport.h"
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
    ASSERT_TRUE(text.ok()) << text.errorMessage().toStdString();
    EXPECT_EQ(text.value(), "ABCD<&>");
}

// The file's bytes against the text the page gets, whatever the locale the program runs in:
// UTF-8 when the whole file is UTF-8, otherwise Windows-1252, the 8-bit encoding of text files
// on the system the ascii picture format comes from. Either way an ASCII file stays the same
// bytes.
struct EncodingCase
{
    const char *name;
    QByteArray file;
    std::string text;
};

class AsciiTextEncoding : public ::testing::TestWithParam<EncodingCase>
{
};

TEST_P(AsciiTextEncoding, IsReadAsUtf8OrElseWindows1252)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("picture.txt");
    tessik::test::writeFileContents(path, GetParam().file);
    const auto text = readAsciiText(path);
    ASSERT_TRUE(text.ok()) << text.errorMessage().toStdString();
    EXPECT_EQ(text.value(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Table, AsciiTextEncoding,
                         ::testing::Values(EncodingCase { "Ascii", "#*+-.:=@%\r\n~`'\"\t", "#*+-.:=@%~`'\"\t" },
                                           EncodingCase { "Utf8",
                                                          "Gr\xC3\xB6\xC3\x9F"
                                                          "e\n\xE2\x82\xAC\xF0\x9F\x98\x80",
                                                          "Gr\xC3\xB6\xC3\x9F"
                                                          "e\xE2\x82\xAC\xF0\x9F\x98\x80" },
                                           // The byte order mark some editors put first would otherwise be an invisible
                                           // first character, and every row after it would be one cell short.
                                           EncodingCase { "Utf8ByteOrderMarkDropped",
                                                          "\xEF\xBB\xBF"
                                                          "AB\n\xEF\xBB\xBF",
                                                          "AB\xEF\xBB\xBF" },
                                           EncodingCase { "Windows1252",
                                                          "Gr\xF6\xDF"
                                                          "e\r\n\x80\x93\x94\xA0\xFF",
                                                          "Gr\xC3\xB6\xC3\x9F"
                                                          "e\xE2\x82\xAC\xE2\x80\x9C\xE2\x80\x9D\xC2\xA0\xC3\xBF" },
                                           // One byte that is not UTF-8 decides for the whole file, so a Latin-1 text
                                           // keeps a pair of letters that happens to look like UTF-8.
                                           EncodingCase { "OneStrayByteMakesItWindows1252", "\xC3\xA9\xE9",
                                                          "\xC3\x83\xC2\xA9\xC3\xA9" }),
                         [](const auto &row) { return std::string(row.param.name); });

TEST(AsciiText, MissingFileOrFolderGivesAReasonNamingIt)
{
    QTemporaryDir dir;
    const auto missing = readAsciiText(dir.filePath("nothing.txt"));
    EXPECT_FALSE(missing.ok());
    EXPECT_TRUE(missing.errorMessage().contains("nothing.txt")) << missing.errorMessage().toStdString();
    EXPECT_TRUE(missing.errorMessage().contains("the file does not exist")) << missing.errorMessage().toStdString();
    const auto folder = readAsciiText(dir.path());
    EXPECT_FALSE(folder.ok());
    EXPECT_TRUE(folder.errorMessage().contains("folder")) << folder.errorMessage().toStdString();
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
    EXPECT_TRUE(huge.errorMessage().contains("huge.txt")) << huge.errorMessage().toStdString();
    EXPECT_TRUE(huge.errorMessage().contains("larger than the 64 MB a text file may have"))
        << huge.errorMessage().toStdString();

    ASSERT_TRUE(file.resize(tessik::platform::MaxTextFileBytes));
    EXPECT_TRUE(readAsciiText(path).ok()) << "a file of exactly the limit is read";
}

} // namespace
