// SPDX-License-Identifier: MIT
#include "pixelencoder.h"

#include "modColor.h"
#include "utf8text.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace tessik {

namespace {

constexpr std::string_view FirstTag = "<font color=\"#";
constexpr std::string_view ChangeTag = "</font><font color=\"#";
constexpr std::string_view TagEnd = "\">";
constexpr std::string_view RowEnd = "\r\n";

// The tags padded to one block size, so the encoder copies a constant number of bytes.
constexpr size_t TagBlock = 32;

constexpr std::array<char, TagBlock> tagBlock(std::string_view tag)
{
    std::array<char, TagBlock> block {};
    for (size_t i = 0; i < tag.size(); ++i)
        block[i] = tag[i];
    for (size_t i = 0; i < TagEnd.size(); ++i)
        block[tag.size() + 6 + i] = TagEnd[i];
    return block;
}
constexpr auto FirstTagBlock = tagBlock(FirstTag);
constexpr auto ChangeTagBlock = tagBlock(ChangeTag);
static_assert(ChangeTag.size() + 6 + TagEnd.size() <= TagBlock);

// Bytes one escaped character can take: "&amp;" or a four-byte UTF-8 sequence.
constexpr size_t MaxEscapedCharacter = 5;

std::string_view entityFor(char c)
{
    switch (c) {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    default:
        return {};
    }
}

char *put(char *cursor, std::string_view text)
{
    std::memcpy(cursor, text.data(), text.size());
    return cursor + text.size();
}

// What a background pixel gets with the fixed fill `fill` (UTF-8): one blank for a
// one-character fill, two otherwise.
std::string_view blankFill(std::string_view fill)
{
    return characterCount(fill) == 1 ? " " : "  ";
}

int fillRepeat(std::string_view fill)
{
    const size_t length = characterCount(fill);
    return length == 1 || length == 2 ? static_cast<int>(length) : 0;
}

} // namespace

std::string escapeText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const std::string_view entity = entityFor(c);
        if (entity.empty())
            out += c;
        else
            out += entity;
    }
    return out;
}

std::string ColorFill(const PageOptions &options, std::string_view code)
{
    const std::string fill = textAsUtf8(options.fill);
    if (options.backgroundColor != code)
        return escapeText(fill);
    return std::string(blankFill(fill));
}

std::string AsciiFill(const PageOptions &options, std::string_view asciiText, uint64_t n)
{
    std::string_view rest = asciiText;
    for (uint64_t i = 1; i < n && !rest.empty(); ++i)
        rest.remove_prefix(characterLength(rest));
    const std::string character = escapeText(rest.substr(0, characterLength(rest)));
    std::string fill;
    for (int i = 0; i < fillRepeat(textAsUtf8(options.fill)); ++i)
        fill += character;
    return fill;
}

PixelEncoder::PixelEncoder(const PageOptions &options, std::string_view asciiText)
    : m_ascii(asciiText)
    , m_asciiMode(options.asciiMode)
    , m_background(modColor::colorOfCode(options.backgroundColor))
{
    const std::string fill = textAsUtf8(options.fill);
    m_asciiRepeat = fillRepeat(fill);
    m_fill = escapeText(fill);
    m_blank = blankFill(fill);
    // The fast paths write whole fixed-size blocks and then advance by the bytes that count,
    // so a pixel may touch up to TagBlock + FillBlock bytes.
    m_shortFills = m_fill.size() <= FillBlock && m_blank.size() <= FillBlock;
    if (m_shortFills) {
        std::memcpy(m_fillBlock, m_fill.data(), m_fill.size());
        std::memcpy(m_blankBlock, m_blank.data(), m_blank.size());
    }
    const size_t fillBytes = m_asciiMode ? 2 * MaxEscapedCharacter : std::max(m_fill.size(), m_blank.size());
    m_maxPixelBytes = TagBlock + std::max(fillBytes, FillBlock);
    if (options.colorTolerance > 0)
        m_merger.emplace(options.colorTolerance);
}

uint32_t PixelEncoder::lastWrittenColor(const uint32_t *colors, size_t width, uint64_t row)
{
    if (width == 0)
        return 0;
    if (!m_merger)
        return colors[width - 1] & 0xFFFFFFu;
    return m_merger->lastColor(colors, width, row);
}

void PixelEncoder::resumeAt(int64_t previousColor, std::string_view asciiRest, uint64_t pixelsBefore)
{
    m_previous = previousColor;
    m_ascii = asciiRest;
    m_pixelCount = pixelsBefore;
}

// Writes the tag that starts a colour run: the first one of the page opens a font element,
// every later one also closes the one before.
char *PixelEncoder::writeTag(uint32_t color, char *cursor)
{
    const bool first = m_previous < 0;
    m_previous = color;
    const char *block = first ? FirstTagBlock.data() : ChangeTagBlock.data();
    const size_t codeAt = first ? FirstTag.size() : ChangeTag.size();
    std::memcpy(cursor, block, TagBlock);
    if (m_merger && ((color >> 4) & 0x0F0F0Fu) == (color & 0x0F0F0Fu)) {
        // Merged runs may be written in three digits, which a browser reads as each digit
        // doubled (#F08 is #FF0088). Without a tolerance every code keeps its six digits.
        constexpr char Digits[] = "0123456789ABCDEF";
        char *code = cursor + codeAt;
        code[0] = Digits[color & 0xFu];
        code[1] = Digits[(color >> 8) & 0xFu];
        code[2] = Digits[(color >> 16) & 0xFu];
        std::memcpy(code + 3, TagEnd.data(), TagEnd.size());
        return code + 3 + TagEnd.size();
    }
    modColor::writeColorCode(color, cursor + codeAt);
    return cursor + codeAt + 6 + TagEnd.size();
}

void PixelEncoder::writeAsciiFill(char *&cursor)
{
    if (!m_ascii.empty() && m_asciiRepeat != 0) {
        // The usual case first: a plain ASCII character that needs no escaping. Both copies
        // are written; the cursor moves by as many as the fill asks for.
        const char c = m_ascii.front();
        if (static_cast<unsigned char>(c) < 0x80 && entityFor(c).empty()) {
            cursor[0] = c;
            cursor[1] = c;
            cursor += m_asciiRepeat;
            m_ascii.remove_prefix(1);
            return;
        }
    }
    if (m_ascii.empty() || m_asciiRepeat == 0) {
        // Still consume one character per pixel, so pixel n keeps character n.
        m_ascii.remove_prefix(characterLength(m_ascii));
        return;
    }
    const size_t length = characterLength(m_ascii);
    std::string_view character = m_ascii.substr(0, length);
    m_ascii.remove_prefix(length);
    if (length == 1) {
        const std::string_view entity = entityFor(character[0]);
        if (!entity.empty())
            character = entity;
    }
    cursor = put(cursor, character);
    if (m_asciiRepeat == 2)
        cursor = put(cursor, character);
}

char *PixelEncoder::encodeRun(const uint32_t *colors, size_t count, char *cursor)
{
    // Compared as 64-bit so the "no colour yet" state (-1) never equals a colour.
    int64_t previous = m_previous;
    if (m_asciiMode) {
        for (size_t k = 0; k < count; ++k) {
            const uint32_t color = colors[k] & 0xFFFFFFu;
            if (color != previous) {
                cursor = writeTag(color, cursor);
                previous = color;
            }
            writeAsciiFill(cursor);
        }
        return cursor;
    }
    if (m_shortFills) {
        const size_t fillSize = m_fill.size();
        const size_t blankSize = m_blank.size();
        for (size_t k = 0; k < count; ++k) {
            const uint32_t color = colors[k] & 0xFFFFFFu;
            if (color != previous) {
                cursor = writeTag(color, cursor);
                previous = color;
            }
            const bool blank = static_cast<int64_t>(color) == m_background;
            std::memcpy(cursor, blank ? m_blankBlock : m_fillBlock, FillBlock);
            cursor += blank ? blankSize : fillSize;
        }
        return cursor;
    }
    for (size_t k = 0; k < count; ++k) {
        const uint32_t color = colors[k] & 0xFFFFFFu;
        if (color != previous) {
            cursor = writeTag(color, cursor);
            previous = color;
        }
        cursor = put(cursor, static_cast<int64_t>(color) == m_background ? m_blank : m_fill);
    }
    return cursor;
}

bool PixelEncoder::encodeRow(const uint32_t *colors, size_t width, OutputBuffer &out)
{
    if (m_merger && width > 0) {
        if (m_merged.size() < width)
            m_merged.resize(width);
        m_merger->mergeRow(colors, width, m_pixelCount / width, m_merged.data());
        colors = m_merged.data();
    }
    size_t done = 0;
    while (done < width) {
        if (!out.reserve(m_maxPixelBytes))
            return false;
        // As many pixels as surely fit in the room the buffer has left.
        const size_t batch = std::min(width - done, out.room() / m_maxPixelBytes);
        out.commit(encodeRun(colors + done, batch, out.cursor()));
        done += batch;
    }
    m_pixelCount += width;
    return true;
}

bool PixelEncoder::endRow(OutputBuffer &out)
{
    return out.append(RowEnd);
}

} // namespace tessik
