// SPDX-License-Identifier: MIT
#include "runmerger.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace tessik {

namespace {

// The farthest a run's colour is moved to the nearest short code.
constexpr float ShortFormLimit = 1.5f;

constexpr uint32_t ColorMask = 0xFFFFFFu;

// One step of a fixed 4x4 ordered pattern, 0 to 15, of a pixel's column and row.
int patternLevel(size_t x, uint64_t y)
{
    static constexpr int Bayer[4][4] = { { 0, 8, 2, 10 }, { 12, 4, 14, 6 }, { 3, 11, 1, 9 }, { 15, 7, 13, 5 } };
    return Bayer[y & 3][x & 3];
}

float squaredDistance(Lab x, Lab y)
{
    const float dl = x.l - y.l;
    const float da = x.a - y.a;
    const float db = x.b - y.b;
    return dl * dl + da * da + db * db;
}

// The nearest colour of the short form #RGB: every channel rounded to a multiple of 17.
uint32_t nearestShortCode(uint32_t color)
{
    uint32_t shortCode = 0;
    for (int shift = 0; shift < 24; shift += 8)
        shortCode |= ((((color >> shift) & 0xFFu) + 8) / 17 * 17) << shift;
    return shortCode;
}

} // namespace

RunMerger::RunMerger(int tolerance)
    : m_tolerance(tolerance)
{
    // The command line refuses any other tolerance; one outside them here is a caller's fault.
    assert(tolerance >= 0 && tolerance <= MaxTolerance && "a colour tolerance from 0 to 32");
    // Levels from 5/8 of the tolerance up to all of it. A small margin below the tolerance
    // keeps the table's rounding from letting a pixel past it.
    for (int level = 0; level < 16; ++level) {
        const float limit
            = static_cast<float>(m_tolerance) * (0.625f + 0.375f * static_cast<float>(level) / 15.0f) - 0.02f;
        m_levels[level] = limit > 0 ? limit * limit : 0.0f;
    }
    const float meanLimit = static_cast<float>(m_tolerance) - 0.02f;
    m_meanLimit = meanLimit * meanLimit;
    const float shortLimit = std::min(static_cast<float>(m_tolerance), ShortFormLimit) - 0.02f;
    m_shortLimit = shortLimit * shortLimit;
}

void RunMerger::labRow(const uint32_t *colors, size_t width)
{
    // Room for whole groups of four.
    const size_t room = (width + 3) / 4 * 4;
    if (m_changes.size() < room) {
        m_changes.resize(room);
        m_changeOf.resize(room);
        m_l.resize(room);
        m_a.resize(room);
        m_b.resize(room);
    }
    // The colours that differ from the pixel before, and for each pixel the last of them: a
    // flat picture has few, a photo nearly one a pixel.
    uint32_t previous = ~colors[0] & ColorMask;
    size_t changes = 0;
    for (size_t k = 0; k < width; ++k) {
        const uint32_t color = colors[k] & ColorMask;
        m_changes[changes] = color;
        changes += color != previous;
        m_changeOf[k] = static_cast<uint32_t>(changes - 1);
        previous = color;
    }
    for (size_t k = changes; k < room; ++k)
        m_changes[k] = previous;
    for (size_t k = 0; k < changes; k += 4)
        labOf4(&m_changes[k], &m_l[k], &m_a[k], &m_b[k]);
}

template<typename RunEnd>
void RunMerger::findRuns(const uint32_t *colors, size_t width, uint64_t row, RunEnd &&runEnd) const
{
    // The pattern's levels along this row.
    const float levels[4] = { m_levels[patternLevel(0, row)], m_levels[patternLevel(1, row)],
                              m_levels[patternLevel(2, row)], m_levels[patternLevel(3, row)] };
    size_t begin = 0;
    uint32_t first = colors[0] & ColorMask;
    Lab firstLab = labAt(0);
    bool mixed = false;
    for (size_t k = 1; k < width; ++k) {
        const uint32_t color = colors[k] & ColorMask;
        if (color == first)
            continue;
        if (squaredDistance(labAt(k), firstLab) <= levels[k & 3]) {
            mixed = true;
            continue;
        }
        runEnd(begin, k, mixed);
        begin = k;
        first = color;
        firstLab = labAt(k);
        mixed = false;
    }
    runEnd(begin, width, mixed);
}

bool RunMerger::withinAll(Lab color, size_t begin, size_t end, float squaredLimit) const
{
    for (size_t k = begin; k < end; ++k) {
        if (squaredDistance(color, labAt(k)) > squaredLimit)
            return false;
    }
    return true;
}

uint32_t RunMerger::runColor(const uint32_t *colors, size_t begin, size_t end, bool mixed) const
{
    uint32_t written = colors[begin] & ColorMask;
    if (mixed) {
        // Pixels of more than one colour: their mean, when it is within the tolerance of each.
        // (In a run of one colour the mean is that colour.)
        uint64_t sum[3] = { 0, 0, 0 };
        for (size_t k = begin; k < end; ++k) {
            sum[0] += colors[k] & 0xFFu;
            sum[1] += (colors[k] >> 8) & 0xFFu;
            sum[2] += (colors[k] >> 16) & 0xFFu;
        }
        const uint64_t n = end - begin;
        const uint32_t mean = static_cast<uint32_t>((sum[0] + n / 2) / n)
            | static_cast<uint32_t>((sum[1] + n / 2) / n) << 8 | static_cast<uint32_t>((sum[2] + n / 2) / n) << 16;
        if (mean != written && withinAll(labOf(mean), begin, end, m_meanLimit))
            written = mean;
    }
    // The nearest colour of the short form #RGB, when it is within the tolerance of the whole
    // run and hardly visible (1.5 at most): its tag is three bytes shorter, too little to move
    // a large flat area by a large tolerance. A run of one colour needs one comparison.
    const uint32_t shortCode = nearestShortCode(written);
    if (shortCode != written && withinAll(shortCodeLab(shortCode), begin, mixed ? end : begin + 1, m_shortLimit))
        written = shortCode;
    return written;
}

void RunMerger::mergeRow(const uint32_t *colors, size_t width, uint64_t row, uint32_t *out)
{
    if (width == 0)
        return;
    labRow(colors, width);
    findRuns(colors, width, row, [&](size_t begin, size_t end, bool mixed) {
        std::fill(out + begin, out + end, runColor(colors, begin, end, mixed));
    });
}

uint32_t RunMerger::lastColor(const uint32_t *colors, size_t width, uint64_t row)
{
    if (width == 0)
        return 0;
    // Where the last run begins takes every run before it; only its colour is worked out.
    labRow(colors, width);
    size_t lastBegin = 0;
    bool lastMixed = false;
    findRuns(colors, width, row, [&](size_t begin, size_t, bool mixed) {
        lastBegin = begin;
        lastMixed = mixed;
    });
    return runColor(colors, lastBegin, width, lastMixed);
}

} // namespace tessik
