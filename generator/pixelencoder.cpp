#include "pixelencoder.h"

#include "modColor.h"

#include <algorithm>
#include <cstring>

namespace tessik {

namespace {

constexpr std::string_view FirstTag = "<font color=\"#";
constexpr std::string_view ChangeTag = "</font><font color=\"#";
constexpr std::string_view TagEnd = "\">";
constexpr std::string_view RowEnd = "\r\n";

// Bytes one escaped character can take: "&amp;" or a four-byte UTF-8 sequence.
constexpr size_t MaxEscapedCharacter = 5;

std::string_view entityFor(char c)
{
    switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    default: return {};
    }
}

char *put(char *cursor, std::string_view text)
{
    std::memcpy(cursor, text.data(), text.size());
    return cursor + text.size();
}

// What a background pixel gets with the fixed fill: one blank for a one-character fill, two
// otherwise.
std::string_view blankFill(const PageOptions &options)
{
    return characterCount(options.fill) == 1 ? " " : "  ";
}

int fillRepeat(const PageOptions &options)
{
    const size_t length = characterCount(options.fill);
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
    if (options.backgroundColor != code)
        return escapeText(options.fill);
    return std::string(blankFill(options));
}

std::string AsciiFill(const PageOptions &options, std::string_view asciiText, uint64_t n)
{
    std::string_view rest = asciiText;
    for (uint64_t i = 1; i < n && !rest.empty(); ++i)
        rest.remove_prefix(characterLength(rest));
    const std::string character = escapeText(rest.substr(0, characterLength(rest)));
    std::string fill;
    for (int i = 0; i < fillRepeat(options); ++i)
        fill += character;
    return fill;
}

PixelEncoder::PixelEncoder(const PageOptions &options, std::string_view asciiText)
    : m_ascii(asciiText)
    , m_asciiMode(options.asciiInUse())
    , m_asciiRepeat(fillRepeat(options))
    , m_background(modColor::colorOfCode(options.backgroundColor))
    , m_fill(escapeText(options.fill))
    , m_blank(blankFill(options))
{
    const size_t fillBytes = m_asciiMode ? 2 * MaxEscapedCharacter : std::max(m_fill.size(), m_blank.size());
    m_maxPixelBytes = ChangeTag.size() + 6 + TagEnd.size() + fillBytes;
}

void PixelEncoder::writeFill(uint32_t color, char *&cursor)
{
    if (!m_asciiMode) {
        cursor = put(cursor, static_cast<int64_t>(color) == m_background ? m_blank : m_fill);
        return;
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

bool PixelEncoder::encodeRow(const uint32_t *colors, size_t width, OutputBuffer &out)
{
    for (size_t k = 0; k < width; ++k) {
        if (!out.reserve(m_maxPixelBytes))
            return false;
        char *cursor = out.cursor();
        const uint32_t color = colors[k] & 0xFFFFFFu;
        if (static_cast<int64_t>(color) != m_previous) {
            cursor = put(cursor, m_previous < 0 ? FirstTag : ChangeTag);
            modColor::writeColorCode(color, cursor);
            cursor = put(cursor + 6, TagEnd);
            m_previous = color;
        }
        writeFill(color, cursor);
        out.commit(cursor);
        ++m_pixelCount;
    }
    return true;
}

bool PixelEncoder::endRow(OutputBuffer &out)
{
    return out.append(RowEnd);
}

} // namespace tessik
