// SPDX-License-Identifier: MIT
#include "ansiencoder.h"

#include "modColor.h"
#include "terminalcolors.h"
#include "utf8text.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace tessik {

namespace {

// The decimal digits of every byte value, padded to four bytes so they are copied as a block.
struct Decimal
{
    char digits[4];
    uint8_t size;
};
constexpr std::array<Decimal, 256> makeDecimals()
{
    std::array<Decimal, 256> table {};
    for (int value = 0; value < 256; ++value) {
        Decimal &d = table[static_cast<size_t>(value)];
        if (value >= 100)
            d.digits[d.size++] = static_cast<char>('0' + value / 100);
        if (value >= 10)
            d.digits[d.size++] = static_cast<char>('0' + value / 10 % 10);
        d.digits[d.size++] = static_cast<char>('0' + value % 10);
    }
    return table;
}
constexpr auto Decimals = makeDecimals();

char *putDecimal(char *cursor, uint32_t value)
{
    const Decimal &d = Decimals[value & 0xFFu];
    std::memcpy(cursor, d.digits, 4);
    return cursor + d.size;
}

char *put(char *cursor, std::string_view text)
{
    std::memcpy(cursor, text.data(), text.size());
    return cursor + text.size();
}

constexpr std::string_view FullColor = "\x1b[38;2;";
constexpr std::string_view PaletteColor = "\x1b[38;5;";
constexpr std::string_view Reset = "\x1b[0m\n";
constexpr std::string_view PlainRowEnd = "\n";

// The longest colour change, "\x1b[38;2;255;255;255m", and the last block copy past it.
constexpr size_t MaxColorBytes = 19 + 4;
// The styles at a row's start, "\x1b[1;3;4;9m", and the reset at its end.
constexpr size_t MaxRowBytes = 10 + Reset.size();
// Bytes one character can take: a four-byte UTF-8 sequence.
constexpr size_t MaxCharacter = 4;

// The length of the character at text[0] when a terminal shows it as a character, or 0 when
// it would take it as a control: a C0 control, DEL, a C1 control (U+0080 to U+009F) or a byte
// that starts no valid UTF-8 sequence.
size_t printableLength(std::string_view text)
{
    const size_t length = characterLength(text);
    const auto first = static_cast<unsigned char>(text[0]);
    if (length == 1)
        return first >= 0x20 && first < 0x7F ? 1 : 0;
    if (length == 2 && first == 0xC2 && static_cast<unsigned char>(text[1]) < 0xA0)
        return 0;
    return length;
}

std::string stylesOf(const PageOptions &options)
{
    std::string codes;
    const std::pair<bool, char> styles[]
        = { { options.bold, '1' }, { options.italic, '3' }, { options.underline, '4' }, { options.strike, '9' } };
    for (const auto &[on, code] : styles) {
        if (!on)
            continue;
        codes += codes.empty() ? "\x1b[" : ";";
        codes += code;
    }
    return codes.empty() ? codes : codes + 'm';
}

// The fill as UTF-8 (see utf8text.h).
std::string fillOf(const PageOptions &options)
{
    return textAsUtf8(options.fill);
}

int fillRepeat(const PageOptions &options)
{
    const size_t length = characterCount(fillOf(options));
    return length == 1 || length == 2 ? static_cast<int>(length) : 0;
}

} // namespace

std::string terminalText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const size_t length = characterLength(text);
        const size_t printable = printableLength(text);
        out += printable == 0 ? std::string_view(" ") : text.substr(0, length);
        text.remove_prefix(length);
    }
    return out;
}

AnsiEncoder::AnsiEncoder(const PageOptions &options, std::string_view asciiText)
    : m_colors(options.terminalColors)
    , m_ascii(asciiText)
    , m_asciiMode(options.asciiMode)
    , m_asciiRepeat(fillRepeat(options))
    , m_background(modColor::colorOfCode(options.backgroundColor))
    , m_rowStart(m_colors == TerminalColors::None ? std::string() : stylesOf(options))
    , m_rowEnd(m_colors == TerminalColors::None ? PlainRowEnd : Reset)
{
    // The fill is one or two characters; a longer one is cut to the whole characters that fit
    // the block.
    const std::string text = terminalText(fillOf(options));
    std::string_view fill = text;
    for (std::string_view rest = text; !rest.empty();) {
        const size_t length = characterLength(rest);
        if (fill.size() - rest.size() + length > FillBlock) {
            fill = fill.substr(0, fill.size() - rest.size());
            break;
        }
        rest.remove_prefix(length);
    }
    const std::string_view blank = characterCount(fillOf(options)) == 1 ? " " : "  ";
    std::memcpy(m_fillBlock, fill.data(), fill.size());
    std::memcpy(m_blankBlock, blank.data(), blank.size());
    m_fillSize = fill.size();
    m_blankSize = blank.size();
    const size_t fillBytes = m_asciiMode ? 2 * MaxCharacter : FillBlock;
    m_maxPixelBytes = MaxColorBytes + std::max(fillBytes, FillBlock) + MaxRowBytes;
    // Merged even without colours: a run's colour decides, as on the page, whether its
    // background pixels are blank. Without a tolerance every pixel keeps its own colour.
    if (options.colorTolerance > 0)
        m_merger.emplace(options.colorTolerance);
}

void AnsiEncoder::resumeAt(int64_t, std::string_view asciiRest, uint64_t pixelsBefore)
{
    m_ascii = asciiRest;
    m_pixelCount = pixelsBefore;
}

template<TerminalColors Colors> char *AnsiEncoder::changeColor(uint32_t color, char *cursor)
{
    if constexpr (Colors == TerminalColors::Full) {
        cursor = put(cursor, FullColor);
        cursor = putDecimal(cursor, color);
        *cursor++ = ';';
        cursor = putDecimal(cursor, color >> 8);
        *cursor++ = ';';
        cursor = putDecimal(cursor, color >> 16);
        *cursor++ = 'm';
    } else if constexpr (Colors == TerminalColors::Xterm256) {
        const int code = terminal::xterm256Index(color);
        if (code != m_previousCode) {
            m_previousCode = code;
            cursor = put(cursor, PaletteColor);
            cursor = putDecimal(cursor, static_cast<uint32_t>(code));
            *cursor++ = 'm';
        }
    } else if constexpr (Colors == TerminalColors::Basic16) {
        const int code = terminal::basic16Index(color);
        if (code != m_previousCode) {
            m_previousCode = code;
            // 30 to 37 for the normal colours, 90 to 97 for the bright ones.
            const char sequence[5] = { '\x1b', '[', code < 8 ? '3' : '9', static_cast<char>('0' + (code & 7)), 'm' };
            std::memcpy(cursor, sequence, sizeof sequence);
            cursor += sizeof sequence;
        }
    }
    return cursor;
}

void AnsiEncoder::writeAsciiFill(char *&cursor)
{
    const char c = m_ascii.front();
    if (c >= 0x20 && c < 0x7F) {
        // The usual case: a plain printable ASCII character. Both copies are written; the
        // cursor moves by as many as the fill asks for.
        cursor[0] = c;
        cursor[1] = c;
        cursor += m_asciiRepeat;
        m_ascii.remove_prefix(1);
        return;
    }
    const size_t length = characterLength(m_ascii);
    const std::string_view character = printableLength(m_ascii) == 0 ? " " : m_ascii.substr(0, length);
    m_ascii.remove_prefix(length);
    for (int i = 0; i < m_asciiRepeat; ++i)
        cursor = put(cursor, character);
}

template<TerminalColors Colors> char *AnsiEncoder::encodeRun(const uint32_t *colors, size_t count, char *cursor)
{
    int64_t previous = m_previous;
    if (m_asciiMode) {
        for (size_t k = 0; k < count; ++k) {
            // Past the end of the text the pixels have no characters, as on the page, and
            // so no colour either.
            if (m_ascii.empty())
                break;
            if (m_asciiRepeat == 0) {
                m_ascii.remove_prefix(characterLength(m_ascii));
                continue;
            }
            const uint32_t color = colors[k] & 0xFFFFFFu;
            if (Colors != TerminalColors::None && color != previous) {
                cursor = changeColor<Colors>(color, cursor);
                previous = color;
            }
            writeAsciiFill(cursor);
        }
    } else {
        for (size_t k = 0; k < count; ++k) {
            const uint32_t color = colors[k] & 0xFFFFFFu;
            if (Colors != TerminalColors::None && color != previous) {
                cursor = changeColor<Colors>(color, cursor);
                previous = color;
            }
            const bool blank = static_cast<int64_t>(color) == m_background;
            std::memcpy(cursor, blank ? m_blankBlock : m_fillBlock, FillBlock);
            cursor += blank ? m_blankSize : m_fillSize;
        }
    }
    m_previous = previous;
    return cursor;
}

bool AnsiEncoder::encodeRow(const uint32_t *colors, size_t width, OutputBuffer &out)
{
    m_previous = -1;
    m_previousCode = -1;
    if (m_merger && width > 0) {
        // Rows are counted from the pixels encoded, as the page counts them, so the merger's
        // pattern and so the runs are the page's.
        if (m_merged.size() < width)
            m_merged.resize(width);
        m_merger->mergeRow(colors, width, m_pixelCount / width, m_merged.data());
        colors = m_merged.data();
    }
    if (!m_rowStart.empty() && !out.append(m_rowStart))
        return false;
    size_t done = 0;
    while (done < width) {
        if (!out.reserve(m_maxPixelBytes))
            return false;
        const size_t batch = std::min(width - done, out.room() / m_maxPixelBytes);
        char *cursor = out.cursor();
        switch (m_colors) {
        case TerminalColors::Full:
            cursor = encodeRun<TerminalColors::Full>(colors + done, batch, cursor);
            break;
        case TerminalColors::Xterm256:
            cursor = encodeRun<TerminalColors::Xterm256>(colors + done, batch, cursor);
            break;
        case TerminalColors::Basic16:
            cursor = encodeRun<TerminalColors::Basic16>(colors + done, batch, cursor);
            break;
        case TerminalColors::None:
            cursor = encodeRun<TerminalColors::None>(colors + done, batch, cursor);
            break;
        }
        out.commit(cursor);
        done += batch;
    }
    m_pixelCount += width;
    return true;
}

bool AnsiEncoder::endRow(OutputBuffer &out)
{
    return out.append(m_rowEnd);
}

} // namespace tessik
