// SPDX-License-Identifier: MIT
#include "cielab.h"

#include <algorithm>
#include <array>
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

} // namespace

Lab labOf(uint32_t color)
{
    return tables().lab(color);
}

void labOf4(const uint32_t *colors, float *l, float *a, float *b)
{
    tables().lab4(colors, l, a, b);
}

const Lab &shortCodeLab(uint32_t color)
{
    return tables().shortCode(color);
}

float deltaE76(Lab x, Lab y)
{
    const float dl = x.l - y.l;
    const float da = x.a - y.a;
    const float db = x.b - y.b;
    return std::sqrt(dl * dl + da * da + db * db);
}

} // namespace tessik
