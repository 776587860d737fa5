// SPDX-License-Identifier: MIT
#include "runmerger.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstring>

namespace tessik {

namespace {

// Four lanes of a SIMD register, through the compiler's vector extension (SSE2 on x86-64).
using Floats = float __attribute__((vector_size(16)));
using Ints = int32_t __attribute__((vector_size(16)));

struct LabTables
{
    std::array<float, 256> linear; // sRGB channel to linear light
    static constexpr size_t CubeSteps = 4096;
    std::array<float, CubeSteps + 2> cube; // CIELAB's f(t) at t = i / CubeSteps
    // Every colour of the short form #RGB in CIELAB, by its digits: red + 16 green + 256 blue.
    std::array<Lab, 4096> shortCodes;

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
        for (uint32_t i = 0; i < shortCodes.size(); ++i)
            shortCodes[i] = lab((i & 0xFu) * 17 | ((i >> 4) & 0xFu) * 17 << 8 | (i >> 8) * 17 << 16);
    }

    float f(float t) const
    {
        // f is steep only near 0, where it is a straight line; elsewhere a linear step between
        // table entries is far finer than a visible difference.
        // (min and max rather than clamp, and an int, so that no step of it branches.)
        const float at = std::min(std::max(t, 0.0f), 1.0f) * static_cast<float>(CubeSteps);
        const int i = static_cast<int>(at);
        const float part = at - static_cast<float>(i);
        return cube[static_cast<size_t>(i)] + (cube[static_cast<size_t>(i) + 1] - cube[static_cast<size_t>(i)]) * part;
    }

    Lab lab(uint32_t color) const
    {
        const float r = linear[color & 0xFFu];
        const float g = linear[(color >> 8) & 0xFFu];
        const float b = linear[(color >> 16) & 0xFFu];
        const float x = (0.4124564f * r + 0.3575761f * g + 0.1804375f * b) / 0.95047f;
        const float y = 0.2126729f * r + 0.7151522f * g + 0.0721750f * b;
        const float z = (0.0193339f * r + 0.1191920f * g + 0.9503041f * b) / 1.08883f;
        const float fx = f(x);
        const float fy = f(y);
        const float fz = f(z);
        return { 116.0f * fy - 16.0f, 500.0f * (fx - fy), 200.0f * (fy - fz) };
    }

    // CIELAB of four colours at once, by the very steps of lab(), so each comes out the same
    // to the last bit: the channels and the cube root are looked up lane by lane, the rest is
    // done on all four together.
    void lab4(const uint32_t *colors, float *l, float *a, float *b) const
    {
        // Vectors built from their lanes at once, never written lane by lane in memory and
        // read back whole (which stalls the load).
        const Floats r = { linear[colors[0] & 0xFFu], linear[colors[1] & 0xFFu], linear[colors[2] & 0xFFu],
                           linear[colors[3] & 0xFFu] };
        const Floats g = { linear[(colors[0] >> 8) & 0xFFu], linear[(colors[1] >> 8) & 0xFFu],
                           linear[(colors[2] >> 8) & 0xFFu], linear[(colors[3] >> 8) & 0xFFu] };
        const Floats bl = { linear[(colors[0] >> 16) & 0xFFu], linear[(colors[1] >> 16) & 0xFFu],
                            linear[(colors[2] >> 16) & 0xFFu], linear[(colors[3] >> 16) & 0xFFu] };
        const Floats x = (0.4124564f * r + 0.3575761f * g + 0.1804375f * bl) / 0.95047f;
        const Floats y = 0.2126729f * r + 0.7151522f * g + 0.0721750f * bl;
        const Floats z = (0.0193339f * r + 0.1191920f * g + 0.9503041f * bl) / 1.08883f;
        const Floats fx = f4(x);
        const Floats fy = f4(y);
        const Floats fz = f4(z);
        const Floats ls = 116.0f * fy - 16.0f;
        const Floats as = 500.0f * (fx - fy);
        const Floats bs = 200.0f * (fy - fz);
        std::memcpy(l, &ls, sizeof ls);
        std::memcpy(a, &as, sizeof as);
        std::memcpy(b, &bs, sizeof bs);
    }

    Floats f4(Floats t) const
    {
        const Floats zero = { 0.0f, 0.0f, 0.0f, 0.0f };
        const Floats one = { 1.0f, 1.0f, 1.0f, 1.0f };
        Floats at = t < zero ? zero : t; // as std::max(t, 0.0f)
        at = one < at ? one : at; // as std::min(at, 1.0f)
        at = at * static_cast<float>(CubeSteps);
        const Ints steps = __builtin_convertvector(at, Ints);
        const Floats part = at - __builtin_convertvector(steps, Floats);
        int32_t i[4];
        std::memcpy(i, &steps, sizeof i);
        const float *c = cube.data();
        const Floats low = { c[i[0]], c[i[1]], c[i[2]], c[i[3]] };
        const Floats high = { c[i[0] + 1], c[i[1] + 1], c[i[2] + 1], c[i[3] + 1] };
        return low + (high - low) * part;
    }

    // The CIELAB of a short-form colour (every channel a multiple of 17).
    const Lab &shortCode(uint32_t color) const
    {
        return shortCodes[(color & 0xFFu) / 17 | ((color >> 8) & 0xFFu) / 17 << 4 | ((color >> 16) & 0xFFu) / 17 << 8];
    }
};

const LabTables &tables()
{
    static const LabTables instance;
    return instance;
}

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

Lab labOf(uint32_t color)
{
    return tables().lab(color);
}

void labOf4(const uint32_t *colors, float *l, float *a, float *b)
{
    tables().lab4(colors, l, a, b);
}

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
    const LabTables &t = tables();
    for (size_t k = 0; k < changes; k += 4)
        t.lab4(&m_changes[k], &m_l[k], &m_a[k], &m_b[k]);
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
    const LabTables &t = tables();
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
        if (mean != written && withinAll(t.lab(mean), begin, end, m_meanLimit))
            written = mean;
    }
    // The nearest colour of the short form #RGB, when it is within the tolerance of the whole
    // run and hardly visible (1.5 at most): its tag is three bytes shorter, too little to move
    // a large flat area by a large tolerance. A run of one colour needs one comparison.
    const uint32_t shortCode = nearestShortCode(written);
    if (shortCode != written && withinAll(t.shortCode(shortCode), begin, mixed ? end : begin + 1, m_shortLimit))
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
