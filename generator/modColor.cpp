// SPDX-License-Identifier: MIT
#include "modColor.h"

namespace tessik::modColor {

namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";

void appendHex(std::string &out, uint16_t value)
{
    char digits[4];
    int count = 0;
    do {
        digits[count++] = HexDigits[value & 0xF];
        value = static_cast<uint16_t>(value >> 4);
    } while (value != 0);
    if (count == 1)
        out += '0';
    while (count > 0)
        out += digits[--count];
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

int32_t ColorPart(int32_t color, int16_t selector)
{
    const auto value = static_cast<uint32_t>(color);
    switch (selector) {
    case 0:
        return static_cast<int32_t>(value & 0xFFu);
    case 1:
        return static_cast<int32_t>((value & 0xFF00u) >> 8);
    case 2:
        return static_cast<int32_t>((value & 0xFF0000u) >> 16);
    default:
        return 0;
    }
}

std::string HexTriplet(int16_t red, int16_t green, int16_t blue)
{
    std::string code;
    code.reserve(6);
    appendHex(code, static_cast<uint16_t>(red));
    appendHex(code, static_cast<uint16_t>(green));
    appendHex(code, static_cast<uint16_t>(blue));
    return code;
}

std::string HexColor(int32_t color)
{
    return HexTriplet(static_cast<int16_t>(ColorPart(color, 0)), static_cast<int16_t>(ColorPart(color, 1)),
                      static_cast<int16_t>(ColorPart(color, 2)));
}

int64_t colorOfCode(std::string_view code)
{
    if (code.size() != 6)
        return -1;
    int64_t color = 0;
    for (int channel = 0; channel < 3; ++channel) {
        const int high = hexValue(code[static_cast<size_t>(2 * channel)]);
        const int low = hexValue(code[static_cast<size_t>(2 * channel + 1)]);
        if (high < 0 || low < 0)
            return -1;
        color |= static_cast<int64_t>(high * 16 + low) << (8 * channel);
    }
    return color;
}

} // namespace tessik::modColor
