// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// The palettes of terminals with fewer than 24-bit colours, and the nearest palette colour of
// a colour value (red in the low byte). Nearness is a weighted squared distance, 2 dr² + 4 dg²
// + 3 db², which follows the eye's greater sense for green closely enough at the cost of three
// multiplications.
namespace tessik::terminal {

// The index, 16 to 255, of the colour of xterm's 256-colour palette nearest to `color`: the
// 6 x 6 x 6 cube (16 to 231, levels 0, 95, 135, 175, 215 and 255) and the 24 greys (232 to
// 255, 8 to 238 in steps of 10). The first 16 are left out: every terminal has its own.
int xterm256Index(uint32_t color);

// The colour value of a palette index from 16 to 255.
uint32_t xterm256Color(int index);

// The index, 0 to 15, of the basic colour nearest to `color`, taken from a table of 32 levels
// a channel: 0 to 7 the normal colours (black, red, green, yellow, blue, magenta, cyan,
// white), 8 to 15 their bright forms. The colours are xterm's defaults.
int basic16Index(uint32_t color);

// The colour value of a basic colour, 0 to 15.
uint32_t basic16Color(int index);

// The weighted squared distance between two colour values.
int colorDistance(uint32_t a, uint32_t b);

} // namespace tessik::terminal
