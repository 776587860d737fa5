// SPDX-License-Identifier: MIT
#include "runmerger.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>

namespace tessik {

namespace {

struct LabTables
{
    std::array<float, 256> linear; // sRGB channel to linear light
    static constexpr size_t CubeSteps = 4096;
    std::array<float, CubeSteps + 2> cube; // CIELAB's f(t) at t = i / CubeSteps

    LabTables()
    {
        for (size_t i = 0; i < 256; ++i) {
            const double c = static_cast<double>(i) / 255.0;
            linear[i] = static_cast<float>(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
        }
        for (size_t i = 0; i < cube.size(); ++i) {
            const double t = static_cast<double>(i) / CubeSteps;
            cube[i] = static_cast<float>(t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0);
        }
    }

    float f(float t) const
    {
        // f is steep only near 0, where it is a straight line; elsewhere a linear step between
        // table entries is far finer than a visible difference.
        const float at = std::clamp(t, 0.0f, 1.0f) * static_cast<float>(CubeSteps);
        const size_t i = static_cast<size_t>(at);
        const float part = at - static_cast<float>(i);
        return cube[i] + (cube[i + 1] - cube[i]) * part;
    }
};

const LabTables &tables()
{
    static const LabTables instance;
    return instance;
}

// The farthest a run's colour is moved to the nearest short code.
constexpr float ShortFormLimit = 1.5f;

// One step of a fixed 4x4 ordered pattern, 0 to 15, of a pixel's column and row.
int patternLevel(size_t x, uint64_t y)
{
    static constexpr int Bayer[4][4] = { { 0, 8, 2, 10 }, { 12, 4, 14, 6 }, { 3, 11, 1, 9 }, { 15, 7, 13, 5 } };
    return Bayer[y & 3][x & 3];
}

} // namespace

Lab labOf(uint32_t color)
{
    const LabTables &t = tables();
    const float r = t.linear[color & 0xFFu];
    const float g = t.linear[(color >> 8) & 0xFFu];
    const float b = t.linear[(color >> 16) & 0xFFu];
    const float x = (0.4124564f * r + 0.3575761f * g + 0.1804375f * b) / 0.95047f;
    const float y = 0.2126729f * r + 0.7151522f * g + 0.0721750f * b;
    const float z = (0.0193339f * r + 0.1191920f * g + 0.9503041f * b) / 1.08883f;
    const float fx = t.f(x);
    const float fy = t.f(y);
    const float fz = t.f(z);
    return { 116.0f * fy - 16.0f, 500.0f * (fx - fy), 200.0f * (fy - fz) };
}

namespace {
float squaredDistance(Lab x, Lab y)
{
    const float dl = x.l - y.l;
    const float da = x.a - y.a;
    const float db = x.b - y.b;
    return dl * dl + da * da + db * db;
}
} // namespace

float deltaE76(Lab x, Lab y)
{
    return std::sqrt(squaredDistance(x, y));
}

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
}

void RunMerger::endRun(const uint32_t *colors, size_t begin, size_t end, uint32_t *out)
{
    uint32_t written = colors[begin] & 0xFFFFFFu;
    if (end - begin > 1) {
        uint64_t sum[3] = { 0, 0, 0 };
        for (size_t k = begin; k < end; ++k) {
            sum[0] += colors[k] & 0xFFu;
            sum[1] += (colors[k] >> 8) & 0xFFu;
            sum[2] += (colors[k] >> 16) & 0xFFu;
        }
        const uint64_t n = end - begin;
        const uint32_t mean = static_cast<uint32_t>((sum[0] + n / 2) / n)
            | static_cast<uint32_t>((sum[1] + n / 2) / n) << 8 | static_cast<uint32_t>((sum[2] + n / 2) / n) << 16;
        const Lab meanLab = labOf(mean);
        const float limit = static_cast<float>(m_tolerance) - 0.02f;
        bool fits = true;
        for (size_t k = begin; k < end && fits; ++k)
            fits = squaredDistance(meanLab, m_lab[k]) <= limit * limit;
        if (fits)
            written = mean;
    }
    // The nearest colour of the short form #RGB (every channel a multiple of 17), when it is
    // within the tolerance of the whole run and hardly visible (1.5 at most): its tag is three
    // bytes shorter, too little to move a large flat area by a large tolerance.
    uint32_t shortForm = 0;
    for (int shift = 0; shift < 24; shift += 8)
        shortForm |= ((((written >> shift) & 0xFFu) + 8) / 17 * 17) << shift;
    if (shortForm != written) {
        const Lab shortLab = labOf(shortForm);
        const float limit = std::min(static_cast<float>(m_tolerance), ShortFormLimit) - 0.02f;
        bool fits = true;
        for (size_t k = begin; k < end && fits; ++k)
            fits = squaredDistance(shortLab, m_lab[k]) <= limit * limit;
        if (fits)
            written = shortForm;
    }
    std::fill(out + begin, out + end, written);
}

void RunMerger::mergeRow(const uint32_t *colors, size_t width, uint64_t row, uint32_t *out)
{
    if (width == 0)
        return;
    if (m_lab.size() < width)
        m_lab.resize(width);
    size_t begin = 0;
    uint32_t first = colors[0] & 0xFFFFFFu;
    Lab firstLab = labOf(first);
    m_lab[0] = firstLab;
    for (size_t k = 1; k < width; ++k) {
        const uint32_t color = colors[k] & 0xFFFFFFu;
        if (color == first) {
            m_lab[k] = firstLab;
            continue;
        }
        const Lab lab = labOf(color);
        m_lab[k] = lab;
        if (squaredDistance(lab, firstLab) <= m_levels[patternLevel(k, row)])
            continue;
        endRun(colors, begin, k, out);
        begin = k;
        first = color;
        firstLab = lab;
    }
    endRun(colors, begin, width, out);
}

uint32_t RunMerger::lastColor(const uint32_t *colors, size_t width, uint64_t row)
{
    if (width == 0)
        return 0;
    if (m_last.size() < width)
        m_last.resize(width);
    mergeRow(colors, width, row, m_last.data());
    return m_last[width - 1];
}

} // namespace tessik
