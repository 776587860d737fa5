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
    EXPECT_EQ(a.page.pictureFile, "logo.bmp");
    EXPECT_EQ(a.page.htmlFile, "out.htm");
    EXPECT_EQ(a.scale, 100);
    EXPECT_EQ(a.page.title, "Untitled");
    EXPECT_EQ(a.page.fill, "XX");
    EXPECT_EQ(a.page.fixTagOpen, "<tt>");
    EXPECT_EQ(a.page.fontFace, "Browser Default");
    EXPECT_FALSE(a.open);
    EXPECT_FALSE(a.quiet);
}

TEST(CliArguments, EveryOptionReachesThePage)
{
    const Arguments a = parse(
        { "--output=-",  "-s",       "50",        "--title",  "T & <t>", "--bg-color",  "ff80a0",   "--bg-image",
          "bg.png",      "--link",   "http://x/", "--center", "--face",  "Courier New", "--size",   "2",
          "--tag",       "code",     "--fill",    "#",        "--ascii", "a.txt",       "--bold",   "--italic",
          "--underline", "--strike", "--small",   "--sup",    "--head",  "<meta>",      "--before", "<p>",
          "--after",     "</p>",     "--open",    "-q",       "pic.png" });
    ASSERT_EQ(a.action, Action::Run) << a.error;
    EXPECT_EQ(a.page.htmlFile, "-");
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
    EXPECT_TRUE(a.page.asciiInUse());
    EXPECT_EQ(a.asciiFile, "a.txt");
    EXPECT_TRUE(a.page.bold && a.page.italic && a.page.underline && a.page.strike);
    EXPECT_TRUE(a.page.small && a.page.superscript);
    EXPECT_FALSE(a.page.large || a.page.subscript);
    EXPECT_EQ(a.page.headTags, "<meta>");
    EXPECT_EQ(a.page.beforePicture, "<p>");
    EXPECT_EQ(a.page.afterPicture, "</p>");
    EXPECT_TRUE(a.open);
    EXPECT_TRUE(a.quiet);
}

TEST(CliArguments, ShortOptionsTakeAttachedValuesAndDashDashEndsOptions)
{
    const Arguments a = parse({ "-oout.htm", "-s0", "--", "-strange name.bmp" });
    ASSERT_EQ(a.action, Action::Run) << a.error;
    EXPECT_EQ(a.page.htmlFile, "out.htm");
    EXPECT_EQ(a.scale, 0);
    EXPECT_EQ(a.page.pictureFile, "-strange name.bmp");
}

TEST(CliArguments, HelpAndVersionNeedNothingElse)
{
    EXPECT_EQ(parse({ "--help" }).action, Action::Help);
    EXPECT_EQ(parse({ "-h", "--version" }).action, Action::Help);
    EXPECT_EQ(parse({ "--version" }).action, Action::Version);
    EXPECT_NE(helpText().find("Usage: tessik-cli [options] PICTURE"), std::string::npos);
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
    ::testing::Values(UsageCase { "NoPicture", { "-o", "x.htm" }, "no picture" },
                      UsageCase { "TwoPictures", { "-o", "x.htm", "a.bmp", "b.bmp" }, "only one picture" },
                      UsageCase { "NoOutput", { "a.bmp" }, "no output" },
                      UsageCase { "EmptyOutput", { "-o", "", "a.bmp" }, "empty" },
                      UsageCase { "UnknownLong", { "--colour", "a.bmp" }, "unknown option --colour" },
                      UsageCase { "UnknownShort", { "-x", "a.bmp" }, "unknown option -x" },
                      UsageCase { "MissingValue", { "a.bmp", "-o" }, "needs a value" },
                      UsageCase { "ValueOnAFlag", { "--bold=yes", "-o", "x", "a.bmp" }, "takes no value" },
                      UsageCase { "ScaleTooLarge", { "-s", "1000", "-o", "x", "a.bmp" }, "0 to 999" },
                      UsageCase { "ScaleNegative", { "-s", "-5", "-o", "x", "a.bmp" }, "0 to 999" },
                      UsageCase { "ScaleNotANumber", { "-s", "5x", "-o", "x", "a.bmp" }, "0 to 999" },
                      UsageCase { "ColourTooShort", { "--bg-color", "FFF", "-o", "x", "a.bmp" }, "RRGGBB" },
                      UsageCase { "ColourNotHex", { "--bg-color", "GG0000", "-o", "x", "a.bmp" }, "RRGGBB" },
                      UsageCase { "SizeThree", { "--size", "3", "-o", "x", "a.bmp" }, "1 or 2" },
                      UsageCase { "UnknownTag", { "--tag", "pre", "-o", "x", "a.bmp" }, "tt, kbd, samp or code" },
                      UsageCase { "EmptyFill", { "--fill", "", "-o", "x", "a.bmp" }, "one or two characters" },
                      UsageCase { "LongFill", { "--fill", "XXX", "-o", "x", "a.bmp" }, "one or two characters" },
                      UsageCase {
                          "SmallAndLarge", { "--small", "--large", "-o", "x", "a.bmp" }, "--small and --large" },
                      UsageCase { "SubAndSup", { "--sup", "--sub", "-o", "x", "a.bmp" }, "--sub and --sup" }),
    [](const auto &row) { return std::string(row.param.name); });

TEST(CliArguments, FillCountsCharactersNotBytes)
{
    EXPECT_EQ(parse({ "--fill", "\xC3\xA9\xC3\xA9", "-o", "x", "a.bmp" }).action, Action::Run);
    EXPECT_EQ(parse({ "--fill", "\xE6\x97\xA5", "-o", "x", "a.bmp" }).action, Action::Run);
}

} // namespace
