// SPDX-License-Identifier: MIT
#include "utf8text.h"

#include "utf8rules.h"

#include <gtest/gtest.h>

#include <string>

using namespace tessik;

namespace {

struct ValidityCase
{
    // Becomes the end of the test's name, so it must be unique within its table and made of
    // letters, digits and underscores.
    const char *name;
    // A std::string, so that a case can hold a NUL byte; such a case must give its length, as
    // NulIsAscii does with 3, or the text would end at the NUL.
    std::string bytes;
    bool valid;
};

class Utf8Validity : public ::testing::TestWithParam<ValidityCase>
{
};

TEST_P(Utf8Validity, FollowsTheStandard)
{
    EXPECT_EQ(isValidUtf8(GetParam().bytes), GetParam().valid);
}

// The sequences sit close to the limits. C0 AF would spell 2F in two bytes where one is enough; F4
// 8F BF BF is 10FFFF, the last character, and F4 90 80 80 is one past it; ED 9F BF is D7FF, and ED
// A0 80 is D800, the first surrogate. Some literals are split before an e or an A because a hex
// escape takes in every hex digit that follows it.
INSTANTIATE_TEST_SUITE_P(Table, Utf8Validity,
                         ::testing::Values(ValidityCase { "Empty", "", true },
                                           ValidityCase { "Ascii", "Tom & <Jerry>\r\n", true },
                                           ValidityCase { "NulIsAscii", std::string("a\0b", 3), true },
                                           ValidityCase { "TwoBytes",
                                                          "Gr\xC3\xB6\xC3\x9F"
                                                          "e",
                                                          true },
                                           ValidityCase { "ThreeBytes", "\xE2\x82\xAC\xEF\xBF\xBD", true },
                                           ValidityCase { "FourBytes", "\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF", true },
                                           ValidityCase { "LoneContinuation", "a\x80", false },
                                           ValidityCase { "Latin1Letter",
                                                          "Gr\xF6\xDF"
                                                          "e",
                                                          false },
                                           ValidityCase { "CutAtTheEnd", "ab\xE2\x82", false },
                                           ValidityCase { "CutByAnAsciiByte",
                                                          "\xC3"
                                                          "A",
                                                          false },
                                           ValidityCase { "OverlongTwoBytes", "\xC0\xAF", false },
                                           ValidityCase { "OverlongThreeBytes", "\xE0\x80\xAF", false },
                                           ValidityCase { "OverlongFourBytes", "\xF0\x8F\xBF\xBF", false },
                                           ValidityCase { "Surrogate", "\xED\xA0\x80", false },
                                           ValidityCase { "LastBeforeSurrogates", "\xED\x9F\xBF", true },
                                           ValidityCase { "AboveTheLastCharacter", "\xF4\x90\x80\x80", false },
                                           ValidityCase { "LeadByteF5", "\xF5\x80\x80\x80", false },
                                           ValidityCase { "ByteFF", "\xFF", false }),
                         [](const auto &row) { return std::string(row.param.name); });

// The sequence at the start of the bytes alone, whatever follows it: its length, or 0.
struct SequenceCase
{
    const char *name;
    std::string bytes;
    // 0 for an empty string as well as for a malformed start. A NUL is a character of length 1, so
    // 0 does not stand for it.
    size_t length;
};

class Utf8Sequence : public ::testing::TestWithParam<SequenceCase>
{
};

TEST_P(Utf8Sequence, HasTheLengthOfItsFirstCharacter)
{
    // Unlike isValidUtf8, the result must not depend on what follows the first character: C3 A9 FF
    // gives 2 here, though as a whole it is not valid.
    EXPECT_EQ(utf8SequenceLength(GetParam().bytes), GetParam().length);
}

// E0 9F BF would be 7FF, which still fits two bytes, so it is overlong; C1 BF would be 7F, which
// fits one. A sequence cut short gives 0 and not the number of bytes present: F0 9F 98 lacks its
// fourth byte.
INSTANTIATE_TEST_SUITE_P(Table, Utf8Sequence,
                         ::testing::Values(SequenceCase { "Empty", "", 0 },
                                           SequenceCase { "Nul", std::string("\0\xFF", 2), 1 },
                                           SequenceCase { "AsciiBeforeMore", "ab", 1 },
                                           SequenceCase { "TwoBytesBeforeAByteThatIsNot", "\xC3\xA9\xFF", 2 },
                                           SequenceCase { "ThreeBytes", "\xE2\x82\xAC\xE2", 3 },
                                           SequenceCase { "FourBytes", "\xF4\x8F\xBF\xBF", 4 },
                                           SequenceCase { "LoneContinuation",
                                                          "\x80"
                                                          "a",
                                                          0 },
                                           SequenceCase { "CutShort", "\xF0\x9F\x98", 0 },
                                           SequenceCase { "CutByAnAsciiByte",
                                                          "\xE2\x82"
                                                          "A",
                                                          0 },
                                           SequenceCase { "Overlong", "\xE0\x9F\xBF", 0 },
                                           SequenceCase { "Surrogate", "\xED\xB0\x80", 0 },
                                           SequenceCase { "AboveTheLastCharacter", "\xF4\x90\x80\x80", 0 },
                                           SequenceCase { "LeadByteC1", "\xC1\xBF", 0 }),
                         [](const auto &row) { return std::string(row.param.name); });

// The upper half of Windows-1252 against the code page's published table: the 27 characters
// of 80 to 9F that differ from Latin-1, the five bytes it leaves undefined, and Latin-1 above.
TEST(Windows1252, UpperHalfFollowsTheCodePage)
{
    // The bytes the code page leaves undefined are expected as the control character of the same
    // number, so they too have a character to convert to. Above 9F byte and character are equal,
    // tried here at A0, E9 and FF.
    const std::pair<unsigned char, char32_t> table[] = {
        { 0x80, U'\u20AC' }, { 0x81, 0x81 },      { 0x82, U'\u201A' }, { 0x83, U'\u0192' }, { 0x84, U'\u201E' },
        { 0x85, U'\u2026' }, { 0x86, U'\u2020' }, { 0x87, U'\u2021' }, { 0x88, U'\u02C6' }, { 0x89, U'\u2030' },
        { 0x8A, U'\u0160' }, { 0x8B, U'\u2039' }, { 0x8C, U'\u0152' }, { 0x8D, 0x8D },      { 0x8E, U'\u017D' },
        { 0x8F, 0x8F },      { 0x90, 0x90 },      { 0x91, U'\u2018' }, { 0x92, U'\u2019' }, { 0x93, U'\u201C' },
        { 0x94, U'\u201D' }, { 0x95, U'\u2022' }, { 0x96, U'\u2013' }, { 0x97, U'\u2014' }, { 0x98, U'\u02DC' },
        { 0x99, U'\u2122' }, { 0x9A, U'\u0161' }, { 0x9B, U'\u203A' }, { 0x9C, U'\u0153' }, { 0x9D, 0x9D },
        { 0x9E, U'\u017E' }, { 0x9F, U'\u0178' }, { 0xA0, U'\u00A0' }, { 0xE9, U'\u00E9' }, { 0xFF, U'\u00FF' },
    };
    for (const auto &[byte, character] : table)
        EXPECT_EQ(windows1252Character(byte), character) << "byte " << int(byte);
    // The ASCII half must map to itself, or plain letters would change whenever a stray byte
    // elsewhere makes the text Windows-1252.
    for (int byte = 0; byte < 0x80; ++byte)
        EXPECT_EQ(windows1252Character(static_cast<unsigned char>(byte)), char32_t(byte));
}

struct ConversionCase
{
    const char *name;
    std::string bytes;
    // Valid UTF-8 comes back unchanged; otherwise every byte is read as Windows-1252 and written
    // as UTF-8.
    std::string text; // textAsUtf8
    // Valid UTF-8 is unchanged here too, but otherwise each byte above 7F becomes % and two hex
    // digits, so the address still names the original bytes. ASCII stays as it is, an existing %41
    // included.
    std::string address; // addressAsUtf8
};

class Conversion : public ::testing::TestWithParam<ConversionCase>
{
};

TEST_P(Conversion, GivesUtf8)
{
    const ConversionCase &c = GetParam();
    EXPECT_EQ(textAsUtf8(c.bytes), c.text);
    EXPECT_EQ(addressAsUtf8(c.bytes), c.address);
    // The result must be valid UTF-8 whichever way was taken. The next check rests on this: a
    // second conversion then finds UTF-8 and returns it as it is.
    EXPECT_TRUE(isValidUtf8(textAsUtf8(c.bytes)));
    EXPECT_EQ(textAsUtf8(textAsUtf8(c.bytes)), textAsUtf8(c.bytes)) << "converting twice changes nothing more";
}

// Byte 96 is the character 2013 in Windows-1252: as text it becomes E2 80 93, as an address %96.
// In C3 A9 E9 the last byte has nothing after it, so the whole is not UTF-8 and all three bytes
// are converted, C3 to C3 83, A9 to C2 A9 and E9 to C3 A9; the address likewise escapes all three,
// not just the last.
INSTANTIATE_TEST_SUITE_P(
    Table, Conversion,
    ::testing::Values(ConversionCase { "AsciiUnchanged", "a \"b\" <c> %41", "a \"b\" <c> %41", "a \"b\" <c> %41" },
                      ConversionCase { "Utf8Unchanged",
                                       "Gr\xC3\xB6\xC3\x9F"
                                       "e \xE2\x80\x93 \xE2\x82\xAC",
                                       "Gr\xC3\xB6\xC3\x9F"
                                       "e \xE2\x80\x93 \xE2\x82\xAC",
                                       "Gr\xC3\xB6\xC3\x9F"
                                       "e \xE2\x80\x93 \xE2\x82\xAC" },
                      ConversionCase { "Windows1252",
                                       "Gr\xF6\xDF"
                                       "e \x96 \x80",
                                       "Gr\xC3\xB6\xC3\x9F"
                                       "e \xE2\x80\x93 \xE2\x82\xAC",
                                       "Gr%F6%DFe %96 %80" },
                      // One byte that is not UTF-8 makes the whole text Windows-1252: a pair that looks like
                      // UTF-8 in a Latin-1 text is two Latin-1 letters.
                      ConversionCase { "WholeTextDecides", "\xC3\xA9\xE9", "\xC3\x83\xC2\xA9\xC3\xA9", "%C3%A9%E9" },
                      ConversionCase { "UndefinedByteIsItsControlCharacter", "\x81", "\xC2\x81", "%81" }),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace
