// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace tessik {

// The colour of a colour value (red in the low byte) in CIELAB, D65 white.
struct Lab
{
    float l;
    float a;
    float b;
};

// CIELAB of a colour value, through a table from 8-bit channels to linear light and a table of
// the cube root; within 0.01 of the exact conversion.
Lab labOf(uint32_t color);

// CIELAB of four colour values at once, the parts into l, a and b (four floats each): the
// same to the last bit as labOf's, worked out four lanes at a time.
void labOf4(const uint32_t *colors, float *l, float *a, float *b);

// The CIE76 difference of two colours: their distance in CIELAB.
float deltaE76(Lab x, Lab y);

// The CIELAB of a colour of the short form #RGB (every channel a multiple of 17), from a table.
const Lab &shortCodeLab(uint32_t color);

} // namespace tessik
