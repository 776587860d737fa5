// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// Colour values and colour codes.
//
// A colour value is a 32-bit integer with red in bits 0-7, green in bits 8-15 and blue in
// bits 16-23. A colour code is its text form: six uppercase hexadecimal digits RRGGBB.
namespace tessik::modColor {

// The channel of a colour value: selector 0 red, 1 green, 2 blue (0 to 255); 0 for any
// other selector.
int32_t ColorPart(int32_t color, int16_t selector);

// For each channel in the order red, green, blue: its uppercase hexadecimal digits without
// leading zeros, with a "0" put before a single digit. Channels above 255 give more digits;
// a negative channel is written as its 16-bit two's complement.
std::string HexTriplet(int16_t red, int16_t green, int16_t blue);

// The colour code of a colour value: "FF0000" for 255.
std::string HexColor(int32_t color);

namespace detail {
// The two uppercase hexadecimal digits of every byte value.
struct HexPairs
{
    char pairs[256][2];
};
constexpr HexPairs makeHexPairs()
{
    constexpr char digits[] = "0123456789ABCDEF";
    HexPairs table {};
    for (int value = 0; value < 256; ++value) {
        table.pairs[value][0] = digits[value >> 4];
        table.pairs[value][1] = digits[value & 0xF];
    }
    return table;
}
inline constexpr HexPairs hexPairs = makeHexPairs();
} // namespace detail

// Writes the colour code of the low 24 bits of `color` into out[0..5]; the fast form of
// HexColor for the encoder.
inline void writeColorCode(uint32_t color, char *out)
{
    const auto &pairs = detail::hexPairs.pairs;
    std::memcpy(out, pairs[color & 0xFFu], 2);
    std::memcpy(out + 2, pairs[(color >> 8) & 0xFFu], 2);
    std::memcpy(out + 4, pairs[(color >> 16) & 0xFFu], 2);
}

// The colour value of a colour code of exactly six uppercase hexadecimal digits; -1 for any
// other text (lowercase digits included: a code never holds them).
int64_t colorOfCode(std::string_view code);

} // namespace tessik::modColor
