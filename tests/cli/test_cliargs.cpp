// SPDX-License-Identifier: MIT
#include "cliargs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tessik::cli;

namespace {

Arguments parse(std::vector<std::string> args)
{
    return parseArguments(args);
}

TEST(CliArguments, DefaultsAreThePageStartValues)
{
    const Arguments a = parse({ "-o", "out.htm", "logo.bmp" });
    ASSERT_EQ(a.action, Action::Run) << a.error;
    EXPECT_EQ(a.pictures, std::vector<std::string> { "logo.bmp" });
    EXPECT_EQ(a.output, "out.htm");
    EXPECT_EQ(a.scale, 100);
    EXPECT_EQ(a.page.title, "Untitled");
    EXPECT_EQ(a.page.fill, "XX");
    EXPECT_EQ(a.page.fixTagOpen, "<tt>");
    EXPECT_EQ(a.page.fontFace, "Browser Default");
    EXPECT_FALSE(a.page.asciiMode);
    EXPECT_TRUE(a.asciiFile.empty());
    EXPECT_FALSE(a.open);
    EXPECT_FALSE(a.quiet);
    EXPECT_TRUE(a.autoRotate);
}

TEST(CliArguments, EveryOptionReachesThePage)
{
    const Arguments a = parse({ "--output=-",       "-s",          "50",      "--title", "T & <t>",   "--bg-color",
                                "ff80a0",           "--bg-image",  "bg.png",  "--link",  "http://x/", "--center",
                                "--face",           "Courier New", "--size",  "2",       "--tag",     "code",
                                "--fill",           "#",           "--ascii", "a.txt",   "--bold",    "--italic",
                                "--underline",      "--strike",    "--small", "--sup",   "--head",    "<meta>",
                                "--before",         "<p>",         "--after", "</p>",    "--open",    "-q",
                                "--no-auto-rotate", "--tolerance", "12",      "pic.png" });
    ASSERT_EQ(a.action, Action::Run) << a.error;
    EXPECT_EQ(a.output, "-");
    EXPECT_EQ(a.scale, 50);
    EXPECT_EQ(a.page.title, "T & <t>");
    EXPECT_EQ(a.page.backgroundColor, "FF80A0");
    EXPECT_TRUE(a.page.useBackgroundImage);
    EXPECT_EQ(a.page.backgroundImage, "bg.png");
    EXPECT_TRUE(a.page.addLink);
    EXPECT_EQ(a.page.linkAddress, "http://x/");
    EXPECT_TRUE(a.page.center);
    EXPECT_EQ(a.page.fontFace, "Courier New");
    EXPECT_EQ(a.page.fontSize, "2");
    EXPECT_EQ(a.page.fixTagOpen, "<code>");
    EXPECT_EQ(a.page.fixTagClose, "</code>");
    EXPECT_EQ(a.page.fill, "#");
    EXPECT_TRUE(a.page.asciiMode);
    EXPECT_EQ(a.asciiFile, "a.txt");
    EXPECT_TRUE(a.page.bold && a.page.italic && a.page.underline && a.page.strike);
    EXPECT_TRUE(a.page.small && a.page.superscript);
    EXPECT_FALSE(a.page.large || a.page.subscript);
    EXPECT_EQ(a.page.headTags, "<meta>");
    EXPECT_EQ(a.page.beforePicture, "<p>");
    EXPECT_EQ(a.page.afterPicture, "</p>");
    EXPECT_TRUE(a.open);
    EXPECT_TRUE(a.quiet);
    EXPECT_FALSE(a.autoRotate);
    EXPECT_EQ(a.page.colorTolerance, 12);
}

TEST(CliArguments, ShortOptionsTakeAttachedValuesAndDashDashEndsOptions)
{
    const Arguments a = parse({ "-oout.htm", "-s0", "--", "-strange name.bmp" });
    ASSERT_EQ(a.action, Action::Run) << a.error;
    EXPECT_EQ(a.output, "out.htm");
    EXPECT_EQ(a.scale, 0);
    EXPECT_EQ(a.pictures, std::vector<std::string> { "-strange name.bmp" });
}

// The spellings the neighbours' parsers accept, each against the same reading.
struct SpellingCase
{
    const char *name;
    std::vector<std::string> args;
};

class CliSpelling : public ::testing::TestWithParam<SpellingCase>
{
};

TEST_P(CliSpelling, MeansQuietHalfSizeIntoPageHtm)
{
    const Arguments a = parse(GetParam().args);
    ASSERT_EQ(a.action, Action::Run) << a.error;
    EXPECT_TRUE(a.quiet);
    EXPECT_EQ(a.scale, 50);
    EXPECT_EQ(a.output, "page.htm");
    EXPECT_EQ(a.pictures, std::vector<std::string> { "logo.bmp" });
}

INSTANTIATE_TEST_SUITE_P(
    Table, CliSpelling,
    ::testing::Values(SpellingCase { "Separate", { "-q", "-s", "50", "-o", "page.htm", "logo.bmp" } },
                      SpellingCase { "Combined", { "-qs50", "-opage.htm", "logo.bmp" } },
                      SpellingCase { "CombinedValueFollows", { "-qo", "page.htm", "-s", "50", "logo.bmp" } },
                      SpellingCase { "LongWithEquals", { "--quiet", "--scale=50", "--output=page.htm", "logo.bmp" } },
                      SpellingCase { "LongWithSpace",
                                     { "--quiet", "--scale", "50", "--output", "page.htm", "logo.bmp" } },
                      SpellingCase { "LongShortened", { "--qui", "--sc=50", "--output", "page.htm", "logo.bmp" } },
                      SpellingCase { "PictureFirst", { "logo.bmp", "-qs", "50", "-o", "page.htm" } },
                      SpellingCase { "DashDashBeforePicture", { "-qs50", "-o", "page.htm", "--", "logo.bmp" } }),
    [](const auto &row) { return std::string(row.param.name); });

TEST(CliArguments, DashIsStandardInputAndStandardOutput)
{
    const Arguments a = parse({ "-o", "-", "-" });
    ASSERT_EQ(a.action, Action::Run) << a.error;
    EXPECT_EQ(a.output, "-");
    EXPECT_EQ(a.pictures, std::vector<std::string> { "-" });
    // A value that starts with a dash is still the value of the option before it.
    const Arguments b = parse({ "--title", "-q", "-o", "--bold", "x.bmp" });
    ASSERT_EQ(b.action, Action::Run) << b.error;
    EXPECT_EQ(b.page.title, "-q");
    EXPECT_EQ(b.output, "--bold");
    EXPECT_FALSE(b.quiet);
    EXPECT_FALSE(b.page.bold);
}

TEST(CliArguments, ParsesAfreshOnEveryCall)
{
    // The C library's parser keeps its place between calls; each parse starts from the start.
    ASSERT_EQ(parse({ "-q", "-o", "a.htm", "a.bmp" }).action, Action::Run);
    const Arguments a = parse({ "-o", "b.htm", "b.bmp" });
    ASSERT_EQ(a.action, Action::Run) << a.error;
    EXPECT_FALSE(a.quiet);
    EXPECT_EQ(a.output, "b.htm");
    EXPECT_EQ(a.pictures, std::vector<std::string> { "b.bmp" });
}

TEST(CliArguments, WidthAndHeightInCells)
{
    const Arguments width = parse({ "--width", "80", "-o", "x", "a.bmp" });
    ASSERT_EQ(width.action, Action::Run) << width.error;
    EXPECT_EQ(width.width, 80);
    EXPECT_EQ(width.height, 0);
    const Arguments both = parse({ "--height=1", "--width=268435456", "-o", "x", "a.bmp" });
    ASSERT_EQ(both.action, Action::Run) << both.error;
    EXPECT_EQ(both.width, 268435456);
    EXPECT_EQ(both.height, 1);
}

struct CellCase
{
    int naturalWidth, naturalHeight, width, height;
    int64_t expectedWidth, expectedHeight;
};

class CliCellSize : public ::testing::TestWithParam<CellCase>
{
};

TEST_P(CliCellSize, FollowsThePicturesShape)
{
    const CellCase c = GetParam();
    const CellSize size = cellSize(c.naturalWidth, c.naturalHeight, c.width, c.height);
    EXPECT_EQ(size.width, c.expectedWidth);
    EXPECT_EQ(size.height, c.expectedHeight);
}

INSTANTIATE_TEST_SUITE_P(Table, CliCellSize,
                         ::testing::Values(CellCase { 40, 30, 80, 0, 80, 60 }, // the same shape, twice the size
                                           CellCase { 40, 30, 0, 15, 20, 15 },
                                           CellCase { 3, 2, 2, 0, 2, 1 }, // 1.33 rounds down
                                           CellCase { 3, 2, 4, 0, 4, 3 }, // 2.67 rounds up
                                           CellCase { 4, 1, 2, 0, 2, 1 }, // 0.5 rounds up
                                           CellCase { 1000, 1, 10, 0, 10, 1 }, // 0.01, but at least one
                                           CellCase { 1, 1000, 0, 10, 1, 10 },
                                           CellCase { 40, 30, 7, 5, 7, 5 }, // both: exactly that
                                           CellCase { 32768, 32768, 268435456, 0, 268435456, 268435456 },
                                           CellCase { 40, 30, 0, 0, 40, 30 }));

TEST(CliArguments, OutputDirTakesEveryPicture)
{
    const Arguments a = parse({ "--output-dir", "pages", "a.bmp", "sub/b.png", "c" });
    ASSERT_EQ(a.action, Action::Run) << a.error;
    EXPECT_TRUE(a.batch());
    EXPECT_EQ(a.outputDir, "pages");
    EXPECT_EQ(a.pictures, (std::vector<std::string> { "a.bmp", "sub/b.png", "c" }));
    EXPECT_TRUE(a.output.empty());
}

TEST(CliArguments, BatchPageIsThePictureNameWithoutItsExtension)
{
    EXPECT_EQ(batchPageName("logo.bmp"), "logo.htm");
    EXPECT_EQ(batchPageName("pics/holiday.photo.jpeg"), "holiday.photo.htm");
    EXPECT_EQ(batchPageName("/a.b/noextension"), "noextension.htm");
    EXPECT_EQ(batchPageName(".hidden"), ".hidden.htm");
}

TEST(CliArguments, HelpAndVersionNeedNothingElse)
{
    EXPECT_EQ(parse({ "--help" }).action, Action::Help);
    EXPECT_EQ(parse({ "-h", "--version" }).action, Action::Help);
    EXPECT_EQ(parse({ "--version" }).action, Action::Version);
    EXPECT_EQ(parse({ "-V" }).action, Action::Version);
    EXPECT_EQ(parse({ "-qV" }).action, Action::Version);
    EXPECT_NE(helpText().find("Usage: tessik-cli [options] -o FILE PICTURE"), std::string::npos);
    EXPECT_EQ(versionText().rfind("tessik-cli ", 0), 0u);
}

struct UsageCase
{
    const char *name;
    std::vector<std::string> args;
    const char *message;
};

class CliUsageError : public ::testing::TestWithParam<UsageCase>
{
};

TEST_P(CliUsageError, IsRefusedWithAReason)
{
    const Arguments a = parse(GetParam().args);
    EXPECT_EQ(a.action, Action::UsageError);
    EXPECT_NE(a.error.find(GetParam().message), std::string::npos) << a.error;
}

INSTANTIATE_TEST_SUITE_P(
    Table, CliUsageError,
    ::testing::Values(
        UsageCase { "NoPicture", { "-o", "x.htm" }, "no picture" },
        UsageCase { "TwoPictures", { "-o", "x.htm", "a.bmp", "b.bmp" }, "only one picture" },
        UsageCase { "TwoPicturesOneName", { "--output-dir", "d", "a.bmp", "x/a.png" }, "\"a.htm\"" },
        UsageCase { "SamePictureTwice", { "--output-dir", "d", "a.bmp", "a.bmp" }, "\"a.htm\"" },
        UsageCase { "OutputAndOutputDir", { "--output-dir", "d", "-o", "x", "a.bmp" }, "together" },
        UsageCase { "OpenInABatch", { "--output-dir", "d", "--open", "a.bmp" }, "--open" },
        UsageCase { "StandardInputInABatch", { "--output-dir", "d", "-" }, "standard input" },
        UsageCase { "EmptyOutputDir", { "--output-dir=", "a.bmp" }, "empty" },
        UsageCase { "NoPictureForTheBatch", { "--output-dir", "d" }, "no picture" },
        UsageCase { "WidthWithScale", { "--width", "9", "-s", "50", "-o", "x", "a.bmp" }, "--scale" },
        UsageCase { "HeightWithScale", { "-s50", "--height", "9", "-o", "x", "a.bmp" }, "--scale" },
        UsageCase { "WidthZero", { "--width", "0", "-o", "x", "a.bmp" }, "from 1 to 268435456" },
        UsageCase { "WidthTooLarge", { "--width", "268435457", "-o", "x", "a.bmp" }, "from 1 to" },
        UsageCase { "HeightNotANumber", { "--height", "4x", "-o", "x", "a.bmp" }, "height must be" },
        UsageCase { "HeightNegative", { "--height=-4", "-o", "x", "a.bmp" }, "height must be" },
        UsageCase { "Ambiguous", { "--s", "1", "-o", "x", "a.bmp" }, "--s is ambiguous" },
        UsageCase { "UnknownInAGroup", { "-qxs50", "-o", "x", "a.bmp" }, "unknown option -x" },
        UsageCase { "MissingShortValue", { "a.bmp", "-qo" }, "the option -o needs a value" },
        UsageCase { "MissingLongValue", { "a.bmp", "--output" }, "the option --output needs" },
        UsageCase { "MissingLongOnlyValue", { "-o", "x", "a.bmp", "--width" }, "--width needs" },
        UsageCase { "NoOutput", { "a.bmp" }, "no output" }, UsageCase { "EmptyOutput", { "-o", "", "a.bmp" }, "empty" },
        UsageCase { "UnknownLong", { "--colour", "a.bmp" }, "unknown option --colour" },
        UsageCase { "UnknownShort", { "-x", "a.bmp" }, "unknown option -x" },
        UsageCase { "MissingValue", { "a.bmp", "-o" }, "needs a value" },
        UsageCase { "ValueOnAFlag", { "--bold=yes", "-o", "x", "a.bmp" }, "--bold takes no value" },
        UsageCase { "ValueOnAShortenedFlag", { "--cent=1", "-o", "x", "a.bmp" }, "--center takes no" },
        UsageCase { "ScaleTooLarge", { "-s", "1000", "-o", "x", "a.bmp" }, "0 to 999" },
        UsageCase { "ScaleNegative", { "-s", "-5", "-o", "x", "a.bmp" }, "0 to 999" },
        UsageCase { "ScaleNotANumber", { "-s", "5x", "-o", "x", "a.bmp" }, "0 to 999" },
        UsageCase { "ToleranceTooLarge", { "--tolerance", "33", "-o", "x", "a.bmp" }, "from 0 to 32, not \"33\"" },
        UsageCase { "ToleranceNegative", { "--tolerance=-1", "-o", "x", "a.bmp" }, "from 0 to 32" },
        UsageCase { "ToleranceNotANumber", { "--tolerance", "2.5", "-o", "x", "a.bmp" }, "from 0 to 32" },
        UsageCase { "ToleranceEmpty", { "--tolerance=", "-o", "x", "a.bmp" }, "from 0 to 32" },
        UsageCase { "ColourTooShort", { "--bg-color", "FFF", "-o", "x", "a.bmp" }, "RRGGBB" },
        UsageCase { "ColourNotHex", { "--bg-color", "GG0000", "-o", "x", "a.bmp" }, "RRGGBB" },
        UsageCase { "SizeThree", { "--size", "3", "-o", "x", "a.bmp" }, "1 or 2" },
        UsageCase { "UnknownTag", { "--tag", "pre", "-o", "x", "a.bmp" }, "tt, kbd, samp or code" },
        UsageCase { "EmptyFill", { "--fill", "", "-o", "x", "a.bmp" }, "one or two characters" },
        UsageCase { "LongFill", { "--fill", "XXX", "-o", "x", "a.bmp" }, "one or two characters" },
        UsageCase { "SmallAndLarge", { "--small", "--large", "-o", "x", "a.bmp" }, "--small and --large" },
        UsageCase { "SubAndSup", { "--sup", "--sub", "-o", "x", "a.bmp" }, "--sub and --sup" }),
    [](const auto &row) { return std::string(row.param.name); });

TEST(CliArguments, FillCountsCharactersNotBytes)
{
    EXPECT_EQ(parse({ "--fill", "\xC3\xA9\xC3\xA9", "-o", "x", "a.bmp" }).action, Action::Run);
    EXPECT_EQ(parse({ "--fill", "\xE6\x97\xA5", "-o", "x", "a.bmp" }).action, Action::Run);
    // A fill that is not UTF-8 is Windows-1252, one character a byte, as the page writes it.
    EXPECT_EQ(parse({ "--fill", "\xF6\xFC", "-o", "x", "a.bmp" }).action, Action::Run);
    EXPECT_EQ(parse({ "--fill", "\xF6\xC3\xA4", "-o", "x", "a.bmp" }).action, Action::UsageError);
}

} // namespace
