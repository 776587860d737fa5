// SPDX-License-Identifier: MIT
// Terminal text: the page's cells with SGR colour sequences, in 24-bit, 256 or 16 colours or
// none, and the palettes behind the fallbacks.
#include "ansiencoder.h"
#include "generationrun.h"
#include "runmerger.h"
#include "terminalcolors.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

using namespace tessik;

namespace {

constexpr uint32_t rgb(uint32_t r, uint32_t g, uint32_t b)
{
    return r | g << 8 | b << 16;
}
constexpr uint32_t Red = rgb(255, 0, 0);
constexpr uint32_t Blue = rgb(0, 0, 255);
constexpr uint32_t Black = 0;

PageOptions ansi(TerminalColors colors = TerminalColors::Full)
{
    PageOptions o;
    o.format = PageFormat::Ansi;
    o.terminalColors = colors;
    return o;
}

// The whole run's text for a canvas of `width` columns.
std::string run(size_t width, const std::vector<uint32_t> &pixels, const PageOptions &options,
                std::string_view ascii = {}, const RunTuning &tuning = RunTuning {})
{
    const Canvas canvas { width, pixels.size() / width, pixels.data(), width };
    StringSink sink;
    EXPECT_EQ(generatePage(canvas, options, ascii, sink, {}, tuning), RunResult::Written);
    return sink.text;
}

TEST(AnsiEncoder, TwoByTwoPictureByteForByte)
{
    // The page's title, link, boxes, face, size and tag have no place in a terminal.
    PageOptions o = ansi();
    o.title = "Logo";
    o.addLink = true;
    o.linkAddress = "http://example.org/";
    o.headTags = "<meta>";
    o.beforePicture = "<p>";
    o.fontFace = "Courier";
    o.center = true;
    EXPECT_PAGE_EQ("\x1b[38;2;255;0;0mXXXX\x1b[0m\n"
                   "\x1b[38;2;0;0;255mXX\x1b[38;2;0;0;0m  \x1b[0m\n",
                   run(2, { Red, Red, Blue, Black }, o));
}

TEST(AnsiEncoder, StylesStartEveryRow)
{
    PageOptions o = ansi();
    o.bold = true;
    o.italic = true;
    o.underline = true;
    o.strike = true;
    o.large = true; // no terminal has it: left out
    o.fill = "#";
    EXPECT_PAGE_EQ("\x1b[1;3;4;9m\x1b[38;2;1;2;3m#\x1b[0m\n"
                   "\x1b[1;3;4;9m\x1b[38;2;1;2;3m#\x1b[0m\n",
                   run(1, { rgb(1, 2, 3), rgb(1, 2, 3) }, o));
    o.italic = o.strike = false;
    EXPECT_PAGE_EQ("\x1b[1;4m\x1b[38;2;1;2;3m#\x1b[0m\n", run(1, { rgb(1, 2, 3) }, o));
}

struct PaletteCase
{
    const char *name;
    uint32_t color;
    const char *xterm256; // the sequence in 256 colours
    const char *basic16; // and in 16
};

class Fallback : public ::testing::TestWithParam<PaletteCase>
{
};

TEST_P(Fallback, WritesTheNearestPaletteColour)
{
    const PaletteCase &c = GetParam();
    EXPECT_EQ(run(1, { c.color }, ansi(TerminalColors::Xterm256)), std::string(c.xterm256) + "XX\x1b[0m\n");
    EXPECT_EQ(run(1, { c.color }, ansi(TerminalColors::Basic16)), std::string(c.basic16) + "XX\x1b[0m\n");
}

INSTANTIATE_TEST_SUITE_P(
    Colours, Fallback,
    ::testing::Values(PaletteCase { "Red", Red, "\x1b[38;5;196m", "\x1b[91m" },
                      PaletteCase { "DarkRed", rgb(128, 0, 0), "\x1b[38;5;88m", "\x1b[31m" },
                      PaletteCase { "XtermRed", rgb(205, 0, 0), "\x1b[38;5;160m", "\x1b[31m" },
                      PaletteCase { "MiddleGrey", rgb(128, 128, 128), "\x1b[38;5;244m", "\x1b[90m" },
                      PaletteCase { "NearBlack", rgb(10, 10, 10), "\x1b[38;5;232m", "\x1b[30m" },
                      PaletteCase { "White", rgb(255, 255, 255), "\x1b[38;5;231m", "\x1b[97m" },
                      PaletteCase { "LightGrey", rgb(230, 230, 230), "\x1b[38;5;254m", "\x1b[37m" },
                      PaletteCase { "Blue", Blue, "\x1b[38;5;21m", "\x1b[34m" },
                      PaletteCase { "XtermBlue", rgb(0, 0, 238), "\x1b[38;5;21m", "\x1b[34m" },
                      PaletteCase { "Olive", rgb(128, 128, 0), "\x1b[38;5;100m", "\x1b[33m" },
                      PaletteCase { "Teal", rgb(0, 175, 175), "\x1b[38;5;37m", "\x1b[36m" }),
    [](const auto &row) { return std::string(row.param.name); });

TEST(AnsiEncoder, PaletteColoursThatMeetAreWrittenOnce)
{
    // Two reds of the picture are one red of the palette: one sequence, and again one when a
    // new palette colour follows.
    const std::vector<uint32_t> row = { Red, rgb(250, 2, 3), rgb(0, 0, 250), Blue };
    EXPECT_EQ(run(4, row, ansi(TerminalColors::Xterm256)), "\x1b[38;5;196mXXXX\x1b[38;5;21mXXXX\x1b[0m\n");
    EXPECT_EQ(run(4, row, ansi(TerminalColors::Basic16)), "\x1b[91mXXXX\x1b[34mXXXX\x1b[0m\n");
    // A new row starts with its colour again: the reset before took it away.
    EXPECT_EQ(run(1, { Red, Red }, ansi(TerminalColors::Basic16)), "\x1b[91mXX\x1b[0m\n\x1b[91mXX\x1b[0m\n");
}

TEST(AnsiEncoder, NoColoursWritesNoEscapeAtAll)
{
    PageOptions o = ansi(TerminalColors::None);
    o.bold = true;
    EXPECT_EQ(run(2, { Red, Red, Blue, Black }, o), "XXXX\nXX  \n");
}

TEST(AnsiEncoder, AsciiPictureKeepsThePagesCharacters)
{
    PageOptions o = ansi();
    o.asciiMode = true;
    o.fill = "X";
    // The page's entities are HTML; the terminal gets the characters. A multi-byte character
    // is one cell. After the text, cells have no character and no colour, as on the page;
    // background pixels keep their character, as on the page.
    EXPECT_PAGE_EQ("\x1b[38;2;255;0;0m<&\x1b[38;2;0;0;0m\xc3\xa9\x1b[0m\n"
                   "\x1b[38;2;0;0;255mz\x1b[0m\n"
                   "\x1b[0m\n",
                   run(3, { Red, Red, Black, Blue, Blue, Blue, Red, Red, Red }, o, "<&\xc3\xa9z"));
    o.fill = "XX";
    EXPECT_PAGE_EQ("\x1b[38;2;255;0;0maa\x1b[38;2;0;0;255mbb\x1b[0m\n", run(2, { Red, Blue }, o, "ab"));
}

TEST(AnsiEncoder, ControlCharactersOfTheTextBecomeBlanks)
{
    PageOptions o = ansi(TerminalColors::None);
    o.asciiMode = true;
    o.fill = "X";
    // An escape sequence, a tab, DEL, a C1 control (U+009B, the one-byte CSI) in UTF-8, a lone
    // C1 byte and a byte that starts no character: each one blank cell, nothing reaches the
    // terminal as a command.
    const std::string text = "\x1b[2J\tA\x7f\xc2\x9b\x9b\xff";
    EXPECT_EQ(run(10, std::vector<uint32_t>(10, Red), o, text), " [2J A    \n");
    EXPECT_EQ(terminalText("a\x1b"
                           "b\xc2\x85\xc2\xa0"),
              "a b \xc2\xa0");
    o.asciiMode = false;
    o.fill = "\x1b\x07";
    EXPECT_EQ(run(1, { Red }, o), "  \n");
    // A fill that is not UTF-8 is Windows-1252, as on the page: two characters.
    o.fill = "\xe9\x80";
    EXPECT_EQ(run(1, { Red }, o), "\xc3\xa9\xe2\x82\xac\n");
}

TEST(AnsiEncoder, BandsJoinIntoTheRunOfOneThread)
{
    // Large canvases are encoded in bands by worker threads; each band must continue the ascii
    // text where the one before ended.
    std::mt19937 random(7);
    const size_t width = 37;
    std::vector<uint32_t> pixels(width * 29);
    for (uint32_t &pixel : pixels)
        pixel = random() % 3 == 0 ? Black : random() & 0xFFFFFFu;
    // Near colours, for the tolerance to merge: where runs end depends on the row.
    std::vector<uint32_t> near(pixels.size());
    for (size_t k = 0; k < near.size(); ++k)
        near[k] = rgb(static_cast<uint32_t>(k % width) * 6 + static_cast<uint32_t>(random() % 5), 128, 64);
    std::string ascii;
    for (size_t i = 0; i < pixels.size() * 2 / 3; ++i)
        ascii += i % 5 == 0 ? "\xe2\x96\x88" : std::string(1, static_cast<char>('a' + i % 26));
    RunTuning banded;
    banded.parallelFrom = 0;
    banded.rowsPerBand = 3;
    banded.workers = 3;
    RunTuning inOrder;
    inOrder.parallelFrom = UINT64_MAX;
    for (const TerminalColors colors :
         { TerminalColors::Full, TerminalColors::Xterm256, TerminalColors::Basic16, TerminalColors::None }) {
        for (const int variant : { 0, 1, 2, 3 }) {
            // With and without the ascii text, each with and without a tolerance: merged rows
            // must follow the row pattern of the whole picture, not of the band.
            PageOptions o = ansi(colors);
            o.asciiMode = variant % 2 == 1;
            o.colorTolerance = variant >= 2 ? 12 : 0;
            o.underline = true;
            const std::vector<uint32_t> &picture = variant >= 2 ? near : pixels;
            const std::string expected = run(width, picture, o, ascii, inOrder);
            EXPECT_EQ(std::count(expected.begin(), expected.end(), '\n'), 29);
            EXPECT_PAGE_EQ(expected, run(width, picture, o, ascii, banded));
        }
    }
}

PageOptions tolerant(int tolerance, TerminalColors colors = TerminalColors::Full)
{
    PageOptions o = ansi(colors);
    o.colorTolerance = tolerance;
    return o;
}

size_t escapeCount(const std::string &text)
{
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\x1b'));
}

TEST(AnsiTolerance, NearEqualNeighboursShareOneSequence)
{
    // Four greys one step apart: four colours without a tolerance, and at 4 one run written
    // in its mean, grey 102 (not one of the first pixel's), as the page writes it.
    const std::vector<uint32_t> greys
        = { rgb(100, 100, 100), rgb(101, 101, 101), rgb(102, 102, 102), rgb(103, 103, 103) };
    EXPECT_PAGE_EQ("\x1b[38;2;100;100;100mXX\x1b[38;2;101;101;101mXX\x1b[38;2;102;102;102mXX"
                   "\x1b[38;2;103;103;103mXX\x1b[0m\n",
                   run(4, greys, tolerant(0)));
    EXPECT_PAGE_EQ("\x1b[38;2;102;102;102mXXXXXXXX\x1b[0m\n", run(4, greys, tolerant(4)));
    // Red and blue stay apart at any tolerance below their distance.
    EXPECT_PAGE_EQ("\x1b[38;2;255;0;0mXX\x1b[38;2;0;0;255mXX\x1b[0m\n", run(2, { Red, Blue }, tolerant(32)));
}

TEST(AnsiTolerance, EachCellIsWrittenInItsRunsColour)
{
    // A row of gently changing colours over several rows: the colours of the sequences, in
    // order, are the changes of the run merger's row, the very colours the page is written in.
    std::mt19937 random(5);
    const size_t width = 61;
    const size_t height = 6;
    std::vector<uint32_t> pixels(width * height);
    for (size_t k = 0; k < pixels.size(); ++k) {
        const uint32_t x = static_cast<uint32_t>(k % width);
        pixels[k] = rgb(40 + 3 * x + static_cast<uint32_t>(random() % 4), 90 + static_cast<uint32_t>(random() % 3),
                        200 - 2 * x);
    }
    for (const int tolerance : { 1, 3, 8, 20 }) {
        std::string expected;
        RunMerger merger(tolerance);
        std::vector<uint32_t> merged(width);
        for (size_t y = 0; y < height; ++y) {
            merger.mergeRow(pixels.data() + y * width, width, y, merged.data());
            int64_t previous = -1;
            for (const uint32_t color : merged) {
                if (color != previous)
                    expected += "\x1b[38;2;" + std::to_string(color & 0xFF) + ';' + std::to_string(color >> 8 & 0xFF)
                        + ';' + std::to_string(color >> 16) + 'm';
                previous = color;
                expected += "XX";
            }
            expected += "\x1b[0m\n";
        }
        EXPECT_PAGE_EQ(expected, run(width, pixels, tolerant(tolerance)));
    }
}

TEST(AnsiTolerance, FewerSequencesAsTheToleranceGrows)
{
    // A smooth gradient, a new colour at every pixel.
    const size_t width = 120;
    std::vector<uint32_t> pixels;
    for (uint32_t y = 0; y < 8; ++y) {
        for (uint32_t x = 0; x < width; ++x)
            pixels.push_back(rgb(x * 2, 60 + y * 4, 255 - x * 2));
    }
    for (const TerminalColors colors : { TerminalColors::Full, TerminalColors::Xterm256, TerminalColors::Basic16 }) {
        size_t before = escapeCount(run(width, pixels, tolerant(0, colors)));
        const size_t atZero = before;
        for (const int tolerance : { 2, 4, 8, 16, 32 }) {
            const size_t count = escapeCount(run(width, pixels, tolerant(tolerance, colors)));
            EXPECT_LE(count, before) << "tolerance " << tolerance << ", colours " << static_cast<int>(colors);
            before = count;
        }
        // In 24-bit colour far fewer already at a small tolerance; in the palettes, whose
        // colours are far apart, runs that straddle two of them still save some.
        EXPECT_LT(before, atZero) << static_cast<int>(colors);
        if (colors == TerminalColors::Full) {
            EXPECT_LT(escapeCount(run(width, pixels, tolerant(4, colors))) * 2, atZero);
        }
    }
}

TEST(AnsiTolerance, PaletteColourIsTakenFromTheMergedRun)
{
    // Reds of 114 and 116 lie on both sides of the middle between the cube's 95 and 135: two
    // palette colours pixel by pixel, one once they are merged (their mean, 115, goes to 95).
    const std::vector<uint32_t> row = { rgb(114, 0, 0), rgb(116, 0, 0), rgb(114, 0, 0), rgb(116, 0, 0) };
    EXPECT_EQ(run(4, row, tolerant(0, TerminalColors::Xterm256)),
              "\x1b[38;5;52mXX\x1b[38;5;88mXX\x1b[38;5;52mXX\x1b[38;5;88mXX\x1b[0m\n");
    EXPECT_EQ(run(4, row, tolerant(3, TerminalColors::Xterm256)), "\x1b[38;5;52mXXXXXXXX\x1b[0m\n");
}

TEST(AnsiTolerance, WithoutColoursTheCellsAreStillThePages)
{
    // A near-black pixel beside the black background: merged, the run is written in black
    // (the short code #000 is within 1.5 of both), so both cells are blank, as on the page,
    // and without colours no escape is written either way.
    const std::vector<uint32_t> row = { rgb(2, 2, 2), Black };
    EXPECT_EQ(run(2, row, tolerant(0, TerminalColors::None)), "XX  \n");
    EXPECT_EQ(run(2, row, tolerant(4, TerminalColors::None)), "    \n");
    EXPECT_EQ(run(2, row, tolerant(4)), "\x1b[38;2;0;0;0m    \x1b[0m\n");
}

TEST(TerminalPalette, Xterm256IsTheNearestOfTheCubeAndTheGreys)
{
    std::mt19937 random(11);
    for (int i = 0; i < 20000; ++i) {
        const uint32_t color = random() & 0xFFFFFFu;
        int best = 16;
        for (int index = 17; index < 256; ++index) {
            if (terminal::colorDistance(color, terminal::xterm256Color(index))
                < terminal::colorDistance(color, terminal::xterm256Color(best)))
                best = index;
        }
        const int chosen = terminal::xterm256Index(color);
        ASSERT_GE(chosen, 16);
        ASSERT_EQ(terminal::colorDistance(color, terminal::xterm256Color(chosen)),
                  terminal::colorDistance(color, terminal::xterm256Color(best)))
            << std::hex << color << " got " << std::dec << chosen << ", nearest " << best;
    }
    for (int index = 16; index < 256; ++index)
        EXPECT_EQ(terminal::xterm256Index(terminal::xterm256Color(index)), index);
}

TEST(TerminalPalette, Basic16IsNearlyTheNearest)
{
    for (int index = 0; index < 16; ++index)
        EXPECT_EQ(terminal::basic16Index(terminal::basic16Color(index)), index);
    // The table holds the nearest colour of the middle of each 8 x 8 x 8 cell, which is at most
    // sqrt(2*16 + 4*16 + 3*16) = 12 away from any colour in the cell: by the triangle
    // inequality the colour chosen is at most 24 farther than the nearest.
    std::mt19937 random(13);
    for (int i = 0; i < 20000; ++i) {
        const uint32_t color = random() & 0xFFFFFFu;
        double best = 1e9;
        for (int index = 0; index < 16; ++index)
            best = std::min(best, std::sqrt(terminal::colorDistance(color, terminal::basic16Color(index))));
        const double chosen
            = std::sqrt(terminal::colorDistance(color, terminal::basic16Color(terminal::basic16Index(color))));
        ASSERT_LE(chosen, best + 24.0) << std::hex << color;
    }
}

} // namespace
