// SPDX-License-Identifier: MIT
#include "modColor.h"

#include <gtest/gtest.h>

using namespace tessik::modColor;

namespace {

struct CodeCase
{
    const char *name;
    int32_t color;
    const char *code;
};

class ColorCode : public ::testing::TestWithParam<CodeCase>
{
};

TEST_P(ColorCode, HexColorAndFastFormMatch)
{
    const CodeCase &c = GetParam();
    EXPECT_EQ(HexColor(c.color), c.code);
    char fast[6];
    writeColorCode(static_cast<uint32_t>(c.color), fast);
    EXPECT_EQ(std::string(fast, 6), c.code);
}

INSTANTIATE_TEST_SUITE_P(Values, ColorCode,
                         ::testing::Values(CodeCase { "PureRed", 255, "FF0000" },
                                           CodeCase { "PureBlue", 16711680, "0000FF" },
                                           CodeCase { "PureGreen", 65280, "00FF00" },
                                           CodeCase { "DarkGrey", 8 + 8 * 256 + 8 * 65536, "080808" },
                                           CodeCase { "Black", 0, "000000" }, CodeCase { "White", 16777215, "FFFFFF" },
                                           CodeCase { "Orange", 255 + 128 * 256, "FF8000" },
                                           CodeCase { "HighByteIgnored", static_cast<int32_t>(0xAB123456u), "563412" },
                                           CodeCase { "MixedDigits", 0x0A0B0C, "0C0B0A" }),
                         [](const auto &row) { return std::string(row.param.name); });

TEST(ColorPart, SelectsOneChannelOrNothing)
{
    const int32_t color = 0x00C08040; // red 0x40, green 0x80, blue 0xC0
    EXPECT_EQ(ColorPart(color, 0), 0x40);
    EXPECT_EQ(ColorPart(color, 1), 0x80);
    EXPECT_EQ(ColorPart(color, 2), 0xC0);
    EXPECT_EQ(ColorPart(color, 3), 0);
    EXPECT_EQ(ColorPart(color, -1), 0);
    EXPECT_EQ(ColorPart(-1, 2), 255);
}

TEST(HexTriplet, PadsSingleDigitsOnly)
{
    EXPECT_EQ(HexTriplet(0, 15, 16), "000F10");
    EXPECT_EQ(HexTriplet(255, 1, 171), "FF01AB");
    // Values beyond one byte keep all their digits rather than being cut.
    EXPECT_EQ(HexTriplet(256, 0, 4095), "10000FFF");
    EXPECT_EQ(HexTriplet(-1, 0, 0), "FFFF0000");
}

TEST(ColorOfCode, AcceptsOnlySixUppercaseDigits)
{
    EXPECT_EQ(colorOfCode("FF8000"), 255 + 128 * 256);
    EXPECT_EQ(colorOfCode("000000"), 0);
    EXPECT_EQ(colorOfCode("0000FF"), 16711680);
    EXPECT_EQ(colorOfCode("ff8000"), -1);
    EXPECT_EQ(colorOfCode("FF800"), -1);
    EXPECT_EQ(colorOfCode("FF80000"), -1);
    EXPECT_EQ(colorOfCode("GG0000"), -1);
    EXPECT_EQ(colorOfCode(""), -1);
}

TEST(ColorOfCode, RoundTripsEveryChannelValue)
{
    for (int v = 0; v < 256; ++v) {
        const int32_t color = v | ((255 - v) << 8) | (((v * 7) & 0xFF) << 16);
        EXPECT_EQ(colorOfCode(HexColor(color)), color) << v;
    }
}

} // namespace
