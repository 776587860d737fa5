// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace tessik {

// The page is UTF-8 and says so. Texts come in as bytes (a command line's arguments are
// whatever the terminal sent); a text that is valid UTF-8 is taken as it is, and one that is
// not is taken to be Windows-1252, the 8-bit encoding of plain text on the system the page
// format comes from (and a superset of Latin-1 for every printable character).

// True when `bytes` is UTF-8 as the standard defines it: no overlong forms, no surrogates,
// nothing above U+10FFFF, no sequence cut short.
bool isValidUtf8(std::string_view bytes);

// The character a Windows-1252 byte stands for. The five bytes the code page leaves
// undefined (81, 8D, 8F, 90, 9D) stand for the control characters of the same number, as
// browsers decode them.
char32_t windows1252Character(unsigned char byte);

// `bytes` as UTF-8: unchanged when valid, otherwise every byte taken as Windows-1252.
std::string textAsUtf8(std::string_view bytes);

// An address (a link or a background image path) as UTF-8: unchanged when valid, otherwise
// every byte above 7F written as %XX, so a browser asks for exactly those bytes (the name of a
// file written in another encoding) rather than their UTF-8 form.
std::string addressAsUtf8(std::string_view bytes);

} // namespace tessik
