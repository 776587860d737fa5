// SPDX-License-Identifier: MIT
#include "utf8text.h"

#include "utf8rules.h"

namespace tessik {

namespace {

// Bytes 80 to 9F; the rest of the upper half is the same number as in Latin-1.
constexpr char16_t Windows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // Six bits go into the last byte and the rest into the first: E9 becomes C3 A9.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // Windows-1252 needs no more than three bytes.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

// Empty text is valid. One bad sequence anywhere makes the whole text invalid, and both
// conversions below rest on that.
bool isValidUtf8(std::string_view bytes)
{
    size_t i = 0;
    while (i < bytes.size()) {
        // ASCII, most of any text, without the call.
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        const size_t length = utf8SequenceLength(bytes.substr(i));
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

char32_t windows1252Character(unsigned char byte)
{
    // No byte is refused: the five that Windows-1252 leaves undefined, such as 81, keep their own
    // number.
    if (byte >= 0x80 && byte < 0xA0)
        return Windows1252High[byte - 0x80];
    return byte;
}

std::string textAsUtf8(std::string_view bytes)
{
    // All or nothing: valid text is copied unchanged, but a single invalid byte has every byte
    // read as Windows-1252, including those that form valid sequences.
    if (isValidUtf8(bytes))
        return std::string(bytes);
    std::string out;
    // A first guess, not a limit: characters such as 20AC take three bytes, and the string then
    // grows.
    out.reserve(bytes.size() * 2);
    for (const char byte : bytes)
        appendUtf8(out, windows1252Character(static_cast<unsigned char>(byte)));
    return out;
}

std::string addressAsUtf8(std::string_view bytes)
{
    if (isValidUtf8(bytes))
        return std::string(bytes);
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    // Three characters a byte is the most an escape takes, so the string never grows again.
    out.reserve(bytes.size() * 3);
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        // ASCII passes as it is, "%" included, so escapes already in the address are not escaped
        // twice. Other bytes keep their own value and are not converted to UTF-8 first: E9 becomes
        // %E9, not %C3%A9.
        if (value < 0x80) {
            out += byte;
        } else {
            out += '%';
            out += Hex[value >> 4];
            out += Hex[value & 0xF];
        }
    }
    return out;
}

} // namespace tessik
