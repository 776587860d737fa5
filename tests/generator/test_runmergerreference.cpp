// SPDX-License-Identifier: MIT
// RunMerger held to the merge of runmerger.h written out plainly, pixel by pixel: the merger's
// shortcuts (colours equal to their neighbour, runs of one colour, the table of short codes,
// the last colour of a row alone) must never change a colour it writes.

#include "runmerger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

using namespace tessik;

namespace {

float squared(Lab p, Lab q)
{
    return (p.l - q.l) * (p.l - q.l) + (p.a - q.a) * (p.a - q.a) + (p.b - q.b) * (p.b - q.b);
}

// The merge, slow and plain: a run grows while the next pixel is within the pattern's share of
// the tolerance of the run's first pixel; it is written in its mean when that is within the
// tolerance of all its pixels, else in its first pixel's colour, and then in its nearest short
// code when that is within the tolerance and 1.5 of all its pixels. Each comparison leaves the
// same 0.02 below the limit as the merger does.
std::vector<uint32_t> referenceMerge(const std::vector<uint32_t> &input, int tolerance, uint64_t y)
{
    static constexpr int Bayer[4][4] = { { 0, 8, 2, 10 }, { 12, 4, 14, 6 }, { 3, 11, 1, 9 }, { 15, 7, 13, 5 } };
    std::vector<uint32_t> row(input.size());
    std::transform(input.begin(), input.end(), row.begin(), [](uint32_t c) { return c & 0xFFFFFFu; });
    const auto joins = [&](size_t first, size_t x) {
        const float level = static_cast<float>(Bayer[y & 3][x & 3]);
        const float limit = static_cast<float>(tolerance) * (0.625f + 0.375f * level / 15.0f) - 0.02f;
        return squared(labOf(row[x]), labOf(row[first])) <= (limit > 0 ? limit * limit : 0.0f);
    };
    const auto withinAll = [&](uint32_t color, size_t begin, size_t end, float limit) {
        for (size_t k = begin; k < end; ++k) {
            if (squared(labOf(color), labOf(row[k])) > limit * limit)
                return false;
        }
        return true;
    };
    std::vector<uint32_t> out(row.size());
    size_t begin = 0;
    for (size_t end = 1; end <= row.size(); ++end) {
        if (end < row.size() && joins(begin, end))
            continue;
        const uint64_t n = end - begin;
        uint32_t mean = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            uint64_t sum = 0;
            for (size_t k = begin; k < end; ++k)
                sum += (row[k] >> shift) & 0xFFu;
            mean |= static_cast<uint32_t>((sum + n / 2) / n) << shift;
        }
        uint32_t written = withinAll(mean, begin, end, static_cast<float>(tolerance) - 0.02f) ? mean : row[begin];
        uint32_t shortCode = 0;
        for (int shift = 0; shift < 24; shift += 8)
            shortCode |= ((((written >> shift) & 0xFFu) + 8) / 17 * 17) << shift;
        if (withinAll(shortCode, begin, end, std::min(static_cast<float>(tolerance), 1.5f) - 0.02f))
            written = shortCode;
        std::fill(out.begin() + static_cast<std::ptrdiff_t>(begin), out.begin() + static_cast<std::ptrdiff_t>(end),
                  written);
        begin = end;
    }
    return out;
}

uint32_t rgb(double r, double g, double b)
{
    const auto channel = [](double v) { return static_cast<uint32_t>(std::clamp(v, 0.0, 255.0) + 0.5); };
    return channel(r) | channel(g) << 8 | channel(b) << 16;
}

// Rows of the kinds that take the merger's different ways, `width` pixels each.
std::vector<uint32_t> makeRow(const std::string &kind, size_t width, std::mt19937 &random)
{
    std::normal_distribution<double> noise(0.0, kind == "faint noise" ? 0.6 : 2.0);
    std::vector<uint32_t> row(width);
    const double start[3] = { static_cast<double>(random() % 256), static_cast<double>(random() % 256),
                              static_cast<double>(random() % 256) };
    for (size_t x = 0; x < width; ++x) {
        const double t = static_cast<double>(x) / 8.0;
        uint32_t &c = row[x];
        if (kind == "photo" || kind == "faint noise") {
            // A slow gradient with sensor noise.
            c = rgb(start[0] + t + noise(random), start[1] - t / 2 + noise(random), start[2] + noise(random));
        } else if (kind == "flat with specks") {
            // Long runs of one colour, now and then a pixel a little or much off it.
            const uint32_t base = (x / 37) % 2 ? 0xF0E0D0u : 0x3A3330u;
            const auto roll = random() % 20;
            c = roll == 0 ? base ^ 0x010203u : roll == 1 ? 0x808080u : base;
        } else if (kind == "near short codes") {
            // Greys and colours a few steps off multiples of 17, in runs.
            const uint32_t v = static_cast<uint32_t>(17 * ((x / 5) % 16)) + static_cast<uint32_t>(random() % 5);
            const uint32_t w = std::min<uint32_t>(255, v + static_cast<uint32_t>(random() % 3));
            c = (x / 40) % 2 ? (v | v << 8 | v << 16) : (v | w << 8 | (255 - v) << 16);
        } else if (kind == "alternating") {
            // Two close colours by turns, so every run is tested at every pixel.
            c = x % 2 ? 0x646464u : 0x656566u;
        } else if (kind == "random") {
            c = static_cast<uint32_t>(random()) & 0xFFFFFFu;
        } else {
            ADD_FAILURE() << "no row of kind " << kind;
        }
        // The high byte is no colour and must not count.
        c |= static_cast<uint32_t>(random() % 2) << 24;
    }
    return row;
}

TEST(RunMergerReference, EveryRowIsMergedAsThePlainMergeDoes)
{
    std::mt19937 random(11);
    const char *kinds[] = { "photo", "faint noise", "flat with specks", "near short codes", "alternating", "random" };
    for (const int tolerance : { 1, 2, 3, 4, 6, 8, 12, 16, 24, 32 }) {
        // One merger for many rows, as an encoder uses it: rows of other widths and kinds in
        // turn, so nothing kept from one row may leak into the next.
        RunMerger merger(tolerance);
        size_t runs = 0, pixels = 0;
        for (uint64_t y = 0; y < 48; ++y) {
            const std::string kind = kinds[y % std::size(kinds)];
            const size_t width = y % 7 == 3 ? 1 + random() % 3 : 1 + random() % 600;
            const std::vector<uint32_t> row = makeRow(kind, width, random);
            const std::vector<uint32_t> expected = referenceMerge(row, tolerance, y);
            std::vector<uint32_t> out(width, 0xDEADBEEF);
            merger.mergeRow(row.data(), width, y, out.data());
            for (size_t x = 0; x < width; ++x) {
                ASSERT_EQ(out[x], expected[x])
                    << kind << ", tolerance " << tolerance << ", row " << y << ", pixel " << x << " of " << width;
            }
            EXPECT_EQ(merger.lastColor(row.data(), width, y), expected.back())
                << kind << ", tolerance " << tolerance << ", row " << y;
            pixels += width;
            for (size_t x = 0; x < width; ++x)
                runs += x == 0 || out[x] != out[x - 1];
        }
        // The rows do merge, so the comparison covers runs longer than a pixel.
        EXPECT_LT(runs * 3, pixels * 2) << "tolerance " << tolerance;
    }
}

TEST(RunMergerReference, AnEmptyRowWritesNothing)
{
    RunMerger merger(4);
    uint32_t out = 0x12345678;
    const uint32_t in = 0xFFFFFF;
    merger.mergeRow(&in, 0, 0, &out);
    EXPECT_EQ(out, 0x12345678u);
    EXPECT_EQ(merger.lastColor(&in, 0, 0), 0u);
}

} // namespace
