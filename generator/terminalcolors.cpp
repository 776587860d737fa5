// SPDX-License-Identifier: MIT
#include "terminalcolors.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace tessik::terminal {

namespace {

// Turns 24-bit colour values into the nearest index of a terminal palette and back. Channels are
// taken apart with red in the low byte, and bits above the lowest 24 are ignored. The 256-colour
// index is worked out on each call from a compile-time table of cube steps and a formula for the
// greys, while the basic index is looked up in a table filled on first use. Both weigh the
// channels 2, 4 and 3.
constexpr int red(uint32_t color)
{
    return static_cast<int>(color & 0xFFu);
}
constexpr int green(uint32_t color)
{
    return static_cast<int>((color >> 8) & 0xFFu);
}
constexpr int blue(uint32_t color)
{
    return static_cast<int>((color >> 16) & 0xFFu);
}
// Each channel must be 0 to 255: nothing is masked, so a larger value would spill into the next
// channel.
constexpr uint32_t rgb(int r, int g, int b)
{
    return static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b) << 16;
}

constexpr int CubeLevels[6] = { 0, 95, 135, 175, 215, 255 };

// The cube level nearest to each channel value.
constexpr std::array<uint8_t, 256> makeCubeSteps()
{
    std::array<uint8_t, 256> steps {};
    for (int value = 0; value < 256; ++value) {
        int best = 0;
        for (int level = 1; level < 6; ++level) {
            const int d = value - CubeLevels[level];
            const int bestD = value - CubeLevels[best];
            // A tie keeps the lower level: 115 is 20 away from both 95 and 135 and gets 95.
            if (d * d < bestD * bestD)
                best = level;
        }
        steps[static_cast<std::size_t>(value)] = static_cast<uint8_t>(best);
    }
    return steps;
}
constexpr auto CubeSteps = makeCubeSteps();

constexpr uint32_t Basic16[16] = {
    rgb(0, 0, 0),     rgb(205, 0, 0),     rgb(0, 205, 0),     rgb(205, 205, 0),   rgb(0, 0, 238), rgb(205, 0, 205),
    rgb(0, 205, 205), rgb(229, 229, 229), rgb(127, 127, 127), rgb(255, 0, 0),     rgb(0, 255, 0), rgb(255, 255, 0),
    rgb(92, 92, 255), rgb(255, 0, 255),   rgb(0, 255, 255),   rgb(255, 255, 255),
};

int nearestBasic16(uint32_t color)
{
    int best = 0;
    int bestDistance = colorDistance(color, Basic16[0]);
    for (int i = 1; i < 16; ++i) {
        const int d = colorDistance(color, Basic16[i]);
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

// The nearest basic colour of the middle of each cell of 8 x 8 x 8 channel values, made once
// (32 KB, a few milliseconds) by the first run that asks.
struct Basic16Table
{
    Basic16Table()
    {
        for (int r = 0; r < 32; ++r) {
            for (int g = 0; g < 32; ++g) {
                for (int b = 0; b < 32; ++b)
                    index[(r << 10) | (g << 5) | b]
                        = static_cast<uint8_t>(nearestBasic16(rgb(r * 8 + 4, g * 8 + 4, b * 8 + 4)));
            }
        }
    }
    uint8_t index[32 * 32 * 32];
};

} // namespace

int colorDistance(uint32_t a, uint32_t b)
{
    const int dr = red(a) - red(b);
    const int dg = green(a) - green(b);
    const int db = blue(a) - blue(b);
    // At most 9 * 255 * 255 = 585225, well inside an int. No root is taken, as distances are only
    // compared.
    return 2 * dr * dr + 4 * dg * dg + 3 * db * db;
}

int xterm256Index(uint32_t color)
{
    const int r = red(color);
    const int g = green(color);
    const int b = blue(color);
    // The distance is a sum of one term per channel, so the nearest level of each channel on its
    // own gives the nearest cube colour.
    const int ri = CubeSteps[static_cast<std::size_t>(r)];
    const int gi = CubeSteps[static_cast<std::size_t>(g)];
    const int bi = CubeSteps[static_cast<std::size_t>(b)];
    const int dr = r - CubeLevels[ri];
    const int dg = g - CubeLevels[gi];
    const int db = b - CubeLevels[bi];
    const int cubeDistance = 2 * dr * dr + 4 * dg * dg + 3 * db * db;
    // The grey that is nearest under the weighted distance is the one nearest to the weighted
    // mean of the channels, S / 9 with S = 2 r + 4 g + 3 b: the k nearest to (S / 9 - 8) / 10.
    const int sum = 2 * r + 4 * g + 3 * b;
    // Adding a half to (S / 9 - 8) / 10 so that the division rounds gives (S - 27) / 90. For r = g
    // = b = 128, S is 1152 and k is 12, the grey 128. White would give 25, so k is held to 23, the
    // last grey.
    const int k = sum < 27 ? 0 : std::min(23, (sum - 27) / 90);
    const int grey = 8 + 10 * k;
    const int greyDistance = 2 * (r - grey) * (r - grey) + 4 * (g - grey) * (g - grey) + 3 * (b - grey) * (b - grey);
    // A tie goes to the cube. White is exact there, so it becomes 16 + 180 + 30 + 5 = 231.
    return greyDistance < cubeDistance ? 232 + k : 16 + 36 * ri + 6 * gi + bi;
}

uint32_t xterm256Color(int index)
{
    // The index must not pass 255, whose grey is 238; from 257 on the value no longer fits a
    // channel.
    if (index >= 232) {
        const int value = 8 + 10 * (index - 232);
        return rgb(value, value, value);
    }
    if (index < 16)
        return Basic16[index < 0 ? 0 : index];
    // Undoes 36 * ri + 6 * gi + bi: index 196 leaves 180, so steps 5, 0 and 0, which is pure red.
    const int cube = index - 16;
    return rgb(CubeLevels[cube / 36], CubeLevels[cube / 6 % 6], CubeLevels[cube % 6]);
}

int basic16Index(uint32_t color)
{
    static const Basic16Table table;
    // Dropping three bits picks the cell, and its answer is that of the cell's middle, so a colour
    // near a border between two basic colours may get the second nearest.
    return table.index[(red(color) >> 3) << 10 | (green(color) >> 3) << 5 | blue(color) >> 3];
}

uint32_t basic16Color(int index)
{
    // The mask keeps the lookup inside the table: 16 wraps round to 0.
    return Basic16[index & 15];
}

} // namespace tessik::terminal
