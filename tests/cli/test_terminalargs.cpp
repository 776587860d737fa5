// SPDX-License-Identifier: MIT
// The command line of terminal text: --format and --colors, the colours the environment
// gives, a picture shown in the terminal when there is no -o, and its size there.
#include "cliargs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tessik;
using namespace tessik::cli;

namespace {

Surroundings terminal(int columns = 80)
{
    Surroundings s;
    s.stdoutIsTerminal = true;
    s.terminalColumns = columns;
    s.term = "xterm-256color";
    return s;
}

TEST(TerminalArguments, FormatAndColorsReachThePage)
{
    const Arguments start = parseArguments({ "-o", "x", "a.bmp" });
    EXPECT_EQ(start.page.format, PageFormat::Html);
    const Arguments a = parseArguments({ "-f", "ansi", "--colors", "256", "-o", "x.ans", "a.bmp" });
    ASSERT_EQ(a.action, Action::Run) << a.error;
    EXPECT_EQ(a.page.format, PageFormat::Ansi);
    EXPECT_EQ(a.page.terminalColors, TerminalColors::Xterm256);
    EXPECT_FALSE(a.toTerminal);
    const std::pair<const char *, TerminalColors> colors[] = { { "full", TerminalColors::Full },
                                                               { "256", TerminalColors::Xterm256 },
                                                               { "16", TerminalColors::Basic16 },
                                                               { "none", TerminalColors::None } };
    for (const auto &[text, expected] : colors) {
        // The option wins over whatever the environment says.
        Surroundings noColor;
        noColor.noColor = "1";
        const Arguments b = parseArguments({ std::string("--colors=") + text, "-fansi", "-o-", "a.bmp" }, noColor);
        ASSERT_EQ(b.action, Action::Run) << b.error;
        EXPECT_EQ(b.page.terminalColors, expected) << text;
    }
    const Arguments html = parseArguments({ "--format=html", "-o", "x", "a.bmp" });
    EXPECT_EQ(html.page.format, PageFormat::Html);
}

TEST(TerminalArguments, BadValuesAreRefused)
{
    const Arguments format = parseArguments({ "-f", "pdf", "-o", "x", "a.bmp" });
    EXPECT_EQ(format.action, Action::UsageError);
    EXPECT_EQ(format.error, "the format must be html or ansi, not \"pdf\"");
    const Arguments colors = parseArguments({ "--colors", "8", "-o", "x", "a.bmp" });
    EXPECT_EQ(colors.action, Action::UsageError);
    EXPECT_EQ(colors.error, "the colors must be full, 256, 16 or none, not \"8\"");
}

struct EnvironmentCase
{
    const char *name;
    const char *colorTerm;
    const char *term;
    const char *noColor;
    TerminalColors expected;
};

class TerminalEnvironment : public ::testing::TestWithParam<EnvironmentCase>
{
};

TEST_P(TerminalEnvironment, GivesTheColours)
{
    const EnvironmentCase &c = GetParam();
    Surroundings s;
    s.colorTerm = c.colorTerm;
    s.term = c.term;
    s.noColor = c.noColor;
    EXPECT_EQ(terminalColorsFrom(s), c.expected);
    // The same colours reach the page of a command line without --colors.
    EXPECT_EQ(parseArguments({ "-f", "ansi", "-o", "-", "a.bmp" }, s).page.terminalColors, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TerminalEnvironment,
    ::testing::Values(EnvironmentCase { "TrueColor", "truecolor", "xterm", "", TerminalColors::Full },
                      EnvironmentCase { "TwentyFourBit", "24bit", "xterm-256color", "", TerminalColors::Full },
                      EnvironmentCase { "TrueColorWithoutTerm", "truecolor", "", "", TerminalColors::Full },
                      EnvironmentCase { "Xterm256", "", "xterm-256color", "", TerminalColors::Xterm256 },
                      EnvironmentCase { "Screen256", "", "screen.xterm-256color", "", TerminalColors::Xterm256 },
                      EnvironmentCase { "OtherColorTerm", "yes", "tmux-256color", "", TerminalColors::Xterm256 },
                      EnvironmentCase { "Xterm", "", "xterm", "", TerminalColors::Basic16 },
                      EnvironmentCase { "Linux", "", "linux", "", TerminalColors::Basic16 },
                      EnvironmentCase { "NoTerm", "", "", "", TerminalColors::Basic16 },
                      EnvironmentCase { "Dumb", "", "dumb", "", TerminalColors::None },
                      EnvironmentCase { "DumbWithTrueColor", "truecolor", "dumb", "", TerminalColors::None },
                      EnvironmentCase { "NoColor", "truecolor", "xterm-256color", "1", TerminalColors::None },
                      EnvironmentCase { "NoColorAnyText", "", "xterm", "no", TerminalColors::None }),
    [](const auto &row) { return std::string(row.param.name); });

TEST(TerminalArguments, NoOutputOnATerminalShowsThePictureThere)
{
    const Arguments a = parseArguments({ "logo.png" }, terminal(123));
    ASSERT_EQ(a.action, Action::Run) << a.error;
    EXPECT_TRUE(a.toTerminal);
    EXPECT_EQ(a.output, "-");
    EXPECT_EQ(a.page.format, PageFormat::Ansi);
    EXPECT_EQ(a.page.terminalColors, TerminalColors::Xterm256);
    EXPECT_EQ(a.fitColumns, 123);
    EXPECT_EQ(parseArguments({ "-f", "ansi", "--bold", "logo.png" }, terminal()).fitColumns, 80);

    // A size given is kept: the picture is not fitted then.
    for (const std::vector<std::string> &sized : { std::vector<std::string> { "-s", "50", "logo.png" },
                                                   std::vector<std::string> { "--width", "20", "logo.png" },
                                                   std::vector<std::string> { "--height", "20", "logo.png" } }) {
        const Arguments b = parseArguments(sized, terminal());
        ASSERT_EQ(b.action, Action::Run) << b.error;
        EXPECT_TRUE(b.toTerminal);
        EXPECT_EQ(b.fitColumns, 0) << sized.front();
    }

    // -o - is still the web page on standard output; -o FILE still a file.
    const Arguments page = parseArguments({ "-o", "-", "logo.png" }, terminal());
    EXPECT_FALSE(page.toTerminal);
    EXPECT_EQ(page.page.format, PageFormat::Html);
    EXPECT_EQ(page.fitColumns, 0);
    const Arguments batch = parseArguments({ "--output-dir", "d", "a.png", "b.png" }, terminal());
    ASSERT_EQ(batch.action, Action::Run) << batch.error;
    EXPECT_FALSE(batch.toTerminal);
    EXPECT_EQ(batch.page.format, PageFormat::Html);
}

TEST(TerminalArguments, NoOutputIsRefusedWithoutATerminalOrForAWebPage)
{
    Surroundings notTerminal = terminal();
    notTerminal.stdoutIsTerminal = false;
    for (const auto &[args, surroundings] :
         { std::pair { std::vector<std::string> { "logo.png" }, notTerminal },
           std::pair { std::vector<std::string> { "-f", "ansi", "logo.png" }, notTerminal },
           std::pair { std::vector<std::string> { "--format", "html", "logo.png" }, terminal() } }) {
        const Arguments a = parseArguments(args, surroundings);
        EXPECT_EQ(a.action, Action::UsageError);
        EXPECT_NE(a.error.find("no output file given"), std::string::npos) << a.error;
    }
    EXPECT_NE(parseArguments({ "a.png", "b.png" }, terminal()).error.find("only one picture"), std::string::npos);
}

TEST(TerminalArguments, BatchOfTerminalTextIsNamedAns)
{
    EXPECT_EQ(batchPageName("pics/logo.png", PageFormat::Ansi), "logo.ans");
    EXPECT_EQ(batchPageName("noextension", PageFormat::Ansi), "noextension.ans");
    const Arguments twice = parseArguments({ "-f", "ansi", "--output-dir", "d", "a.bmp", "x/a.png" });
    EXPECT_EQ(twice.action, Action::UsageError);
    EXPECT_NE(twice.error.find("\"a.ans\""), std::string::npos) << twice.error;
}

struct FitCase
{
    int naturalWidth, naturalHeight, columns, fillLength;
    int64_t width, height;
};

class TerminalFit : public ::testing::TestWithParam<FitCase>
{
};

TEST_P(TerminalFit, FillsTheColumnsKeepingTheShape)
{
    const FitCase c = GetParam();
    const CellSize size = terminalCellSize(c.naturalWidth, c.naturalHeight, c.columns, c.fillLength);
    EXPECT_EQ(size.width, c.width);
    EXPECT_EQ(size.height, c.height);
}

INSTANTIATE_TEST_SUITE_P(Table, TerminalFit,
                         ::testing::Values(FitCase { 64, 64, 80, 2, 40, 40 }, // two characters: square cells
                                           FitCase { 64, 64, 200, 2, 100, 100 }, // larger than the picture
                                           FitCase { 64, 64, 80, 1, 80, 40 }, // one character: half the rows
                                           FitCase { 64, 64, 81, 2, 40, 40 }, // an odd column left over
                                           FitCase { 400, 300, 80, 2, 40, 30 }, FitCase { 400, 300, 80, 1, 80, 30 },
                                           FitCase { 3, 1, 10, 1, 10, 2 }, // 1.67 rounds up
                                           FitCase { 1000, 1, 80, 1, 80, 1 }, // at least one row
                                           FitCase { 1, 1000, 80, 2, 40, 40000 },
                                           FitCase { 64, 64, 1, 2, 1, 1 })); // at least one cell

} // namespace
