// SPDX-License-Identifier: MIT
#include "generationrun.h"
#include "runmerger.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace tessik;

namespace {

// CIELAB the slow way, in double precision and with the real cube root.
struct ExactLab
{
    double l, a, b;
};

// Takes a colour with red in the low byte, then green, then blue; higher bits are ignored. Each
// channel is taken back through the sRGB curve to linear light, the three are weighted into XYZ,
// and CIELAB follows from XYZ relative to white.
ExactLab exactLab(uint32_t color)
{
    const auto linear = [](uint32_t channel) {
        const double c = (channel & 0xFFu) / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // The cube root and the straight line meet at 216/24389, where both give 24/116: the line is
    // (8 + 16) / 116 there. Black takes the line, f(0) = 16/116, so its L comes out as 0.
    const auto f = [](double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; };
    const double r = linear(color), g = linear(color >> 8), b = linear(color >> 16);
    // The divisors are the sums of their rows of weights, so white has x = z = 1 and a grey ends
    // with a and b at practically 0.
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
    return { 116.0 * f(y) - 16.0, 500.0 * (f(x) - f(y)), 200.0 * (f(y) - f(z)) };
}

double exactDeltaE(uint32_t x, uint32_t y)
{
    const ExactLab p = exactLab(x), q = exactLab(y);
    return std::sqrt((p.l - q.l) * (p.l - q.l) + (p.a - q.a) * (p.a - q.a) + (p.b - q.b) * (p.b - q.b));
}

// A new merger for each call, so no result depends on a row merged before. rowIndex matters
// because the limit for joining a run varies with the pixel's place in a 4 by 4 pattern.
std::vector<uint32_t> merged(const std::vector<uint32_t> &row, int tolerance, uint64_t rowIndex = 0)
{
    RunMerger merger(tolerance);
    std::vector<uint32_t> out(row.size());
    merger.mergeRow(row.data(), row.size(), rowIndex, out.data());
    return out;
}

// Counts changes of colour, so two neighbouring runs written in the same colour count as one.
size_t runCount(const std::vector<uint32_t> &row)
{
    size_t runs = row.empty() ? 0 : 1;
    for (size_t k = 1; k < row.size(); ++k)
        runs += row[k] != row[k - 1];
    return runs;
}

// v must not exceed 255, or its upper bits would run into the next channel.
constexpr uint32_t grey(uint32_t v)
{
    return v | v << 8 | v << 16;
}

TEST(RunMerger, LabTablesAgreeWithTheExactConversion)
{
    std::mt19937 random(7);
    // 0x0A0A0A has the largest channel value still on the straight part of the sRGB curve: 10/255
    // is 0.0392 and 11/255 already 0.0431, with the change at 0.04045.
    std::vector<uint32_t> colors = { 0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00, 0xFF0000, 0x010101, 0x0A0A0A };
    for (int i = 0; i < 20000; ++i)
        colors.push_back(random() & 0xFFFFFFu);
    for (uint32_t color : colors) {
        const Lab fast = labOf(color);
        const ExactLab exact = exactLab(color);
        ASSERT_NEAR(fast.l, exact.l, 0.01) << std::hex << color;
        ASSERT_NEAR(fast.a, exact.a, 0.01) << std::hex << color;
        ASSERT_NEAR(fast.b, exact.b, 0.01) << std::hex << color;
    }
}

TEST(RunMerger, FourColoursAtOnceComeOutAsOneAtATime)
{
    // The merger converts four colours at a time; labOf4 must give labOf's floats exactly, or
    // a tolerance would decide differently at its very edge than the colours say.
    std::mt19937 random(17);
    // These 8, the 256 greys and the 40000 random colours make 40264, a multiple of four. The loop
    // below takes full groups only, so a list of another length would leave its last colours
    // untested.
    std::vector<uint32_t> colors = { 0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00, 0xFF0000, 0x010101, 0x0A0A0A, 0xFF000000 };
    for (uint32_t v = 0; v < 256; ++v)
        colors.push_back(v | v << 8 | v << 16);
    for (int i = 0; i < 40000; ++i)
        colors.push_back(static_cast<uint32_t>(random()));
    for (size_t k = 0; k + 4 <= colors.size(); k += 4) {
        float l[4], a[4], b[4];
        labOf4(&colors[k], l, a, b);
        for (size_t lane = 0; lane < 4; ++lane) {
            const Lab one = labOf(colors[k + lane]);
            // Compared as bytes, since == would take 0.0 and -0.0 for the same.
            ASSERT_EQ(std::memcmp(&one.l, &l[lane], sizeof(float)), 0) << std::hex << colors[k + lane];
            ASSERT_EQ(std::memcmp(&one.a, &a[lane], sizeof(float)), 0) << std::hex << colors[k + lane];
            ASSERT_EQ(std::memcmp(&one.b, &b[lane], sizeof(float)), 0) << std::hex << colors[k + lane];
        }
    }
}

TEST(RunMerger, RunsMergeOrNotAtTheirTolerance)
{
    struct Case
    {
        const char *name;
        std::vector<uint32_t> row;
        int tolerance;
        size_t runs;
    };
    // A run is judged against its first pixel, not the one before. In the drift, 103 is 1.2 from
    // 100 and joins under a limit of 1.63; 106 is 2.4 from 100 and starts a new run, which 109
    // joins; 112 is again 2.4 off and stands alone: three runs.
    const Case cases[] = {
        { "greys one step apart, no tolerance", { grey(100), grey(101), grey(102), grey(103) }, 0, 4 },
        { "greys one step apart (dE 0.4 each)", { grey(100), grey(101), grey(102), grey(103) }, 2, 1 },
        { "greys ten steps apart (dE 4)", { grey(100), grey(110), grey(120), grey(130) }, 2, 4 },
        { "black and white at the largest tolerance", { 0x000000, 0xFFFFFF, 0x000000 }, 32, 3 },
        // The same step of 16 in a channel: red moves 4.8 in CIELAB, green 9.0. A tolerance in
        // RGB channels would treat them alike.
        { "a step of red, dE 4.8", { 0x000000, 0x000010, 0x000000, 0x000010 }, 8, 1 },
        { "the same step of green, dE 9.0", { 0x000000, 0x001000, 0x000000, 0x001000 }, 8, 4 },
        { "a drift: each step small, the whole too far",
          { grey(100), grey(103), grey(106), grey(109), grey(112) },
          2,
          3 },
        { "equal pixels always one run", std::vector<uint32_t>(50, 0x123456), 0, 1 },
        { "the high byte is not colour", { 0xFF123456, 0x00123456 }, 0, 1 },
        { "one pixel", { 0x00FF00 }, 32, 1 },
    };
    for (const Case &c : cases) {
        const std::vector<uint32_t> out = merged(c.row, c.tolerance);
        EXPECT_EQ(runCount(out), c.runs) << c.name;
    }
}

TEST(RunMerger, EveryPixelIsWrittenWithinTheToleranceOfItsOwnColour)
{
    std::mt19937 random(31);
    for (int tolerance : { 1, 2, 4, 8, 16, 32 }) {
        size_t pixels = 0, runs = 0;
        for (int trial = 0; trial < 60; ++trial) {
            // A smooth ramp with noise, so runs of many lengths form and their means move.
            std::vector<uint32_t> row(1 + random() % 300);
            double value[3] = { static_cast<double>(random() % 256), static_cast<double>(random() % 256),
                                static_cast<double>(random() % 256) };
            const double slope = static_cast<double>(random() % 200) / 100.0 - 1.0;
            for (uint32_t &pixel : row) {
                pixel = 0;
                for (int c = 0; c < 3; ++c) {
                    // The clamp must come before the cast: a negative double has no defined value
                    // as uint32_t, and one of 256 or more would spill into the next channel.
                    value[c] = std::clamp(value[c] + slope + static_cast<double>(random() % 7) - 3.0, 0.0, 255.0);
                    pixel |= static_cast<uint32_t>(value[c]) << (8 * c);
                }
            }
            const std::vector<uint32_t> out = merged(row, tolerance, static_cast<uint64_t>(trial));
            // No slack is given, though this distance is exact and the merger's is not: the merger
            // stays 0.02 below the tolerance, which leaves room for the difference.
            for (size_t k = 0; k < row.size(); ++k)
                ASSERT_LE(exactDeltaE(row[k], out[k]), tolerance) << "tolerance " << tolerance << ", pixel " << k;
            pixels += row.size();
            runs += runCount(out);
        }
        // The tolerance does its work: from 8 on, runs are far fewer than pixels.
        if (tolerance >= 8) {
            EXPECT_LT(runs * 2, pixels) << "tolerance " << tolerance;
        }
    }
}

TEST(RunMerger, ARunDoesNotCrossTheEndOfARow)
{
    PageOptions options;
    options.colorTolerance = 2;
    options.fill = "X";
    // Greys 93 and 94 (0.4 apart) end one row and start the next; neither has a short code
    // within 2.
    const std::vector<uint32_t> pixels = { grey(60), grey(93), grey(94), grey(140) };
    StringSink sink;
    ASSERT_EQ(generatePage(Canvas { 2, 2, pixels.data(), 2 }, options, {}, sink, {}), RunResult::Written);
    // The line break stands inside the first font element, and 94 opens a second one. Had the run
    // gone on across the rows, one element would hold both letters.
    EXPECT_NE(sink.text.find("<font color=\"#5D5D5D\">X\r\n</font><font color=\"#5E5E5E\">X<"), std::string::npos)
        << sink.text;
}

TEST(RunMerger, AShortCodeIsWrittenOnlyWithATolerance)
{
    struct Case
    {
        std::vector<uint32_t> row;
        int tolerance;
        const char *tag;
    };
    // Red is the low byte of a pixel but comes first in a tag: 0x8603FC is written #FC0386. A
    // short code must be within the tolerance, and within 1.5, of every pixel in the run, less
    // 0.02 in either case: 1.18 fails against 0.98 at tolerance 1 and passes against 1.48 at
    // tolerance 2. The same cap of 1.5 keeps grey 93 in its long code at tolerance 32.
    const Case cases[] = {
        // A colour whose code doubles its digits is written short once a tolerance is given.
        { { 0x8800FF }, 0, "<font color=\"#FF0088\">X" },
        { { 0x8800FF }, 1, "<font color=\"#F08\">X" },
        // 0xFC0386 is 1.18 from #F08: written short at tolerance 2, not at 1.
        { { 0x8603FC }, 1, "<font color=\"#FC0386\">X" },
        { { 0x8603FC }, 2, "<font color=\"#F08\">X" },
        // Greys 99 and 101 merge into their mean 100, and #666 (102) is within 2 of both.
        { { grey(99), grey(101) }, 2, "<font color=\"#666\">XX" },
        // Grey 93 is 3.3 from #555, the nearest short code: too far even at a large tolerance.
        { { grey(93), grey(93) }, 32, "<font color=\"#5D5D5D\">XX" },
    };
    for (const Case &c : cases) {
        PageOptions options;
        options.colorTolerance = c.tolerance;
        options.fill = "X";
        StringSink sink;
        ASSERT_EQ(generatePage(Canvas { c.row.size(), 1, c.row.data(), c.row.size() }, options, {}, sink, {}),
                  RunResult::Written);
        EXPECT_NE(sink.text.find(c.tag), std::string::npos) << c.tag << " in " << sink.text;
    }
}

TEST(RunMerger, TheToleranceMakesThePageSmaller)
{
    std::mt19937 random(5);
    const size_t width = 120, height = 40;
    std::vector<uint32_t> pixels(width * height);
    for (size_t y = 0; y < height; ++y)
        for (size_t x = 0; x < width; ++x)
            pixels[y * width + x] = grey(static_cast<uint32_t>(40 + x + random() % 4));
    const Canvas canvas { width, height, pixels.data(), width };
    size_t previousSize = 0;
    // Must stay in rising order, as each page is compared with the one before it.
    for (int tolerance : { 0, 2, 8, 32 }) {
        PageOptions options;
        options.colorTolerance = tolerance;
        StringSink sink;
        ASSERT_EQ(generatePage(canvas, options, {}, sink, {}), RunResult::Written);
        // 0 means that no page has been measured yet, so the first tolerance only sets the size to
        // beat.
        if (previousSize != 0) {
            EXPECT_LT(sink.text.size(), previousSize) << "tolerance " << tolerance;
        }
        previousSize = sink.text.size();
    }
}

} // namespace
