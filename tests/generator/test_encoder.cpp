// SPDX-License-Identifier: MIT
#include "modColor.h"
#include "pixelencoder.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace tessik;

namespace {

constexpr uint32_t Red = 255;
constexpr uint32_t Blue = 16711680;
constexpr uint32_t Black = 0;

// The body of a canvas as the encoder writes it, rows one after another.
std::string encode(const std::vector<std::vector<uint32_t>> &rows, const PageOptions &options,
                   std::string_view ascii = {}, size_t bufferCapacity = OutputBuffer::DefaultCapacity)
{
    StringSink sink;
    {
        OutputBuffer out(sink, bufferCapacity);
        PixelEncoder encoder(options, ascii);
        for (const auto &row : rows) {
            EXPECT_TRUE(encoder.encodeRow(row.data(), row.size(), out));
            EXPECT_TRUE(encoder.endRow(out));
        }
        EXPECT_TRUE(out.flush());
    }
    return sink.text;
}

// The same body built the slow way, one colour code and one fill function call per pixel.
std::string encodeByDefinition(const std::vector<std::vector<uint32_t>> &rows, const PageOptions &options,
                               std::string_view ascii)
{
    std::string body;
    std::string previous;
    uint64_t n = 0;
    for (const auto &row : rows) {
        for (uint32_t color : row) {
            const std::string code = modColor::HexColor(static_cast<int32_t>(color));
            if (code != previous)
                body += (previous.empty() ? "<font color=\"#" : "</font><font color=\"#") + code + "\">";
            body += options.asciiMode ? AsciiFill(options, ascii, n + 1) : ColorFill(options, code);
            previous = code;
            ++n;
        }
        body += "\r\n";
    }
    return body;
}

PageOptions withAscii()
{
    PageOptions o;
    o.asciiMode = true;
    return o;
}

TEST(PixelEncoder, TwoByTwoRunsAcrossRows)
{
    const PageOptions o;
    EXPECT_PAGE_EQ(encode({ { Red, Red }, { Blue, Red } }, o),
                   "<font color=\"#FF0000\">XXXX\r\n"
                   "</font><font color=\"#0000FF\">XX</font><font color=\"#FF0000\">XX\r\n");
}

TEST(PixelEncoder, BackgroundPixelsAreBlankedKeepingTheirTags)
{
    PageOptions o;
    o.backgroundColor = "FF0000";
    EXPECT_PAGE_EQ(encode({ { Red, Red }, { Blue, Red } }, o),
                   "<font color=\"#FF0000\">    \r\n"
                   "</font><font color=\"#0000FF\">XX</font><font color=\"#FF0000\">  \r\n");
}

TEST(PixelEncoder, RowStartingInThePreviousColourGetsNoTag)
{
    const PageOptions o;
    EXPECT_PAGE_EQ(encode({ { Blue }, { Blue }, { Red } }, o),
                   "<font color=\"#0000FF\">XX\r\nXX\r\n</font><font color=\"#FF0000\">XX\r\n");
}

struct FillCase
{
    const char *name;
    std::string fill;
    std::string background;
    uint32_t pixel;
    std::string expectedFill;
};

class ColorFillCase : public ::testing::TestWithParam<FillCase>
{
};

TEST_P(ColorFillCase, WritesTheFillOrBlanks)
{
    const FillCase &c = GetParam();
    PageOptions o;
    o.fill = c.fill;
    o.backgroundColor = c.background;
    const std::string code = modColor::HexColor(static_cast<int32_t>(c.pixel));
    EXPECT_EQ(ColorFill(o, code), c.expectedFill);
    EXPECT_EQ(encode({ { c.pixel } }, o), "<font color=\"#" + code + "\">" + c.expectedFill + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Table, ColorFillCase,
    ::testing::Values(FillCase { "OneCharacterOnBackground", "X", "000000", Black, " " },
                      FillCase { "TwoCharactersOnBackground", "XX", "000000", Black, "  " },
                      FillCase { "OneCharacterElsewhere", "#", "000000", Red, "#" },
                      FillCase { "EmptyFillOnBackgroundGivesTwoBlanks", "", "000000", Black, "  " },
                      FillCase { "EmptyFillElsewhereGivesNothing", "", "000000", Red, "" },
                      FillCase { "MultiByteCharacterCountsAsOne", "\xC3\xA9", "000000", Black, " " },
                      FillCase { "MultiByteFillWritten", "\xC3\xA9\xC3\xA9", "000000", Red, "\xC3\xA9\xC3\xA9" },
                      FillCase { "LowercaseBackgroundNeverMatches", "XX", "ff0000", Red, "XX" },
                      FillCase { "MarkupInFillIsEscaped", "<&", "000000", Red, "&lt;&amp;" },
                      FillCase { "GreaterThanEscaped", ">", "000000", Red, "&gt;" },
                      // A fill that is not UTF-8 (typed in a Latin-1 terminal) is Windows-1252.
                      FillCase { "Windows1252FillWrittenAsUtf8", "\xF6\x80", "000000", Red, "\xC3\xB6\xE2\x82\xAC" },
                      FillCase { "Windows1252ByteIsOneCharacter", "\xF6", "000000", Black, " " },
                      FillCase { "CutSequenceIsOneWindows1252Character", "\xC3", "000000", Red, "\xC3\x83" }),
    [](const auto &row) { return std::string(row.param.name); });

TEST(PixelEncoder, AsciiTextIsOneStreamAndRunsOut)
{
    PageOptions o = withAscii();
    EXPECT_PAGE_EQ(encode({ { Red, Blue, Red } }, o, "AB"),
                   "<font color=\"#FF0000\">AA</font><font color=\"#0000FF\">BB</font><font color=\"#FF0000\">\r\n");
    // Row ends do not restart the stream; background pixels get characters, not blanks.
    o.fill = "X";
    EXPECT_PAGE_EQ(encode({ { Black, Black }, { Black, Black } }, o, "abc"), "<font color=\"#000000\">ab\r\nc\r\n");
}

TEST(PixelEncoder, AsciiModeOffWritesTheFill)
{
    PageOptions o = withAscii();
    o.asciiMode = false;
    EXPECT_PAGE_EQ(encode({ { Red } }, o, "A"), "<font color=\"#FF0000\">XX\r\n") << "a text given, the fill written";
}

TEST(PixelEncoder, AsciiCharactersAreEscapedAndMultiByteSafe)
{
    PageOptions o = withAscii();
    // "<", "&", ">", then a three-byte and a four-byte character.
    const std::string ascii = "<&>\xE6\x97\xA5\xF0\x9F\x98\x80";
    EXPECT_PAGE_EQ(encode({ { Red, Red, Red, Red, Red } }, o, ascii),
                   "<font color=\"#FF0000\">&lt;&lt;&amp;&amp;&gt;&gt;\xE6\x97\xA5\xE6\x97\xA5"
                   "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\r\n");
}

// The number of copies of each ascii character follows the fill's characters, also when the
// fill is Windows-1252: one byte, one character.
TEST(PixelEncoder, AsciiRepeatCountsAWindows1252FillByItsCharacters)
{
    PageOptions o = withAscii();
    o.fill = "\xF6\xFC";
    EXPECT_EQ(AsciiFill(o, "AB", 2), "BB");
    EXPECT_PAGE_EQ(encode({ { Red, Red } }, o, "AB"), "<font color=\"#FF0000\">AABB\r\n");
    o.fill = "\xF6";
    EXPECT_PAGE_EQ(encode({ { Red, Red } }, o, "AB"), "<font color=\"#FF0000\">AB\r\n");
}

TEST(PixelEncoder, AsciiFillIgnoresFillsOfOtherLengths)
{
    PageOptions o = withAscii();
    o.fill = "XYZ";
    EXPECT_EQ(AsciiFill(o, "AB", 1), "");
    EXPECT_PAGE_EQ(encode({ { Red, Red } }, o, "AB"), "<font color=\"#FF0000\">\r\n");
    o.fill = "X";
    EXPECT_EQ(AsciiFill(o, "AB", 2), "B");
    EXPECT_EQ(AsciiFill(o, "AB", 3), "");
}

TEST(PixelEncoder, MatchesTheSlowDefinitionOnRandomCanvases)
{
    std::mt19937 random(20261222);
    // 0xAB808080 carries a high byte that is not part of the colour.
    const uint32_t palette[] = { Black, Red, Blue, 0x808080, 0xFFFFFF, 0xAB808080 };
    // "&&&" escapes to more bytes than the encoder's short-fill block holds.
    const char *fills[] = { "XX", "X", "", "<>", "\xC3\xA9", "&&&", "\xE9<" };
    const char *backgrounds[] = { "000000", "FF0000", "808080", "ffffff", "nonsense" };
    const std::string ascii = "Hello, <world> & \xE6\x97\xA5\xE6\x9C\xAC!";
    for (int trial = 0; trial < 200; ++trial) {
        const size_t width = 1 + random() % 9;
        const size_t height = 1 + random() % 5;
        std::vector<std::vector<uint32_t>> rows(height, std::vector<uint32_t>(width));
        for (auto &row : rows) {
            for (auto &pixel : row)
                pixel = palette[random() % std::size(palette)];
        }
        PageOptions o;
        o.fill = fills[random() % std::size(fills)];
        o.backgroundColor = backgrounds[random() % std::size(backgrounds)];
        o.asciiMode = random() % 2 != 0;
        // A tiny buffer makes the encoder hand over the page in many chunks.
        const size_t capacity = random() % 2 ? 64 : OutputBuffer::DefaultCapacity;
        const std::string expected = encodeByDefinition(rows, o, ascii);
        ASSERT_TRUE(::tessik::test::pageEquals(expected, encode(rows, o, ascii, capacity)))
            << "trial " << trial << " fill \"" << o.fill << "\" background " << o.backgroundColor;
    }
}

class OutputBufferWriting : public ::testing::TestWithParam<OutputBuffer::Writing>
{
};

TEST_P(OutputBufferWriting, SplitsLongTextOnlyBetweenCharacters)
{
    // A slow sink that notes overlapping calls: with background writing the caller fills the
    // other buffer meanwhile, and must never touch the one being written.
    class Chunks : public PageSink
    {
    public:
        bool write(std::string_view bytes) override
        {
            if (++m_inside > 1)
                overlapped = true;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            chunks.emplace_back(bytes);
            --m_inside;
            return true;
        }
        std::vector<std::string> chunks;
        bool overlapped = false;

    private:
        std::atomic<int> m_inside { 0 };
    } sink;
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += "a\xE6\x97\xA5"; // one byte, then three
    {
        OutputBuffer out(sink, 64, GetParam());
        ASSERT_TRUE(out.append(text));
        ASSERT_TRUE(out.finish());
    }
    std::string joined;
    for (const std::string &chunk : sink.chunks) {
        EXPECT_LE(chunk.size(), 64u);
        EXPECT_NE(static_cast<unsigned char>(chunk.back()), 0xE6) << "a chunk ends inside a character";
        EXPECT_NE(static_cast<unsigned char>(chunk.back()), 0x97) << "a chunk ends inside a character";
        joined += chunk;
    }
    EXPECT_EQ(joined, text);
    EXPECT_GT(sink.chunks.size(), 1u);
    EXPECT_FALSE(sink.overlapped);
}

TEST_P(OutputBufferWriting, FailureStopsFurtherWrites)
{
    class FailsSecond : public PageSink
    {
    public:
        bool write(std::string_view) override { return ++calls < 2; }
        int calls = 0;
    } sink;
    OutputBuffer out(sink, 64, GetParam());
    const std::string text(64 * 10, 'x');
    // The failure shows at a later hand-over at the latest, and nothing is written after it.
    EXPECT_FALSE(out.append(text) && out.finish());
    EXPECT_FALSE(out.flush());
    EXPECT_FALSE(out.finish());
    EXPECT_EQ(sink.calls, 2);
}

INSTANTIATE_TEST_SUITE_P(Writing, OutputBufferWriting,
                         ::testing::Values(OutputBuffer::Writing::Inline, OutputBuffer::Writing::Background));

TEST(Characters, CountsCodePointsAndToleratesBrokenSequences)
{
    EXPECT_EQ(characterCount(""), 0u);
    EXPECT_EQ(characterCount("XX"), 2u);
    EXPECT_EQ(characterCount("\xC3\xA9"), 1u);
    EXPECT_EQ(characterCount("\xF0\x9F\x98\x80x"), 2u);
    EXPECT_EQ(characterCount("\xC3"), 1u) << "a cut sequence counts as one character";
    EXPECT_EQ(characterCount("\x80\x80"), 2u);
    EXPECT_EQ(characterLength("\xE6\x97"), 1u);
}

} // namespace
