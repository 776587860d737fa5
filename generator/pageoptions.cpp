// SPDX-License-Identifier: MIT
#include "pageoptions.h"

#include <array>

namespace tessik {

namespace {

constexpr std::array<std::string_view, 4> TagNames = { "tt", "kbd", "samp", "code" };
constexpr std::array<FixedTagPair, 4> TagPairs = { {
    { "<tt>", "</tt>" },
    { "<kbd>", "</kbd>" },
    { "<samp>", "</samp>" },
    { "<code>", "</code>" },
} };

} // namespace

std::optional<FixedTagPair> fixedTagPair(int index)
{
    if (index < 0 || index >= static_cast<int>(TagPairs.size()))
        return std::nullopt;
    return TagPairs[static_cast<size_t>(index)];
}

std::optional<FixedTagPair> fixedTagPairNamed(std::string_view name)
{
    for (size_t i = 0; i < TagNames.size(); ++i) {
        if (TagNames[i] == name)
            return TagPairs[i];
    }
    return std::nullopt;
}

bool PageOptions::setFixedTag(int index)
{
    const auto pair = fixedTagPair(index);
    if (!pair)
        return false;
    fixTagOpen = pair->open;
    fixTagClose = pair->close;
    return true;
}

size_t characterLength(std::string_view utf8)
{
    if (utf8.empty())
        return 0;
    const auto lead = static_cast<unsigned char>(utf8[0]);
    size_t length = 1;
    if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    else if (lead >= 0xE0)
        length = lead <= 0xEF ? 3 : 1;
    else if (lead >= 0xC2)
        length = 2;
    if (length > utf8.size())
        return 1;
    for (size_t i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80)
            return 1;
    }
    return length;
}

size_t characterCount(std::string_view utf8)
{
    size_t count = 0;
    while (!utf8.empty()) {
        utf8.remove_prefix(characterLength(utf8));
        ++count;
    }
    return count;
}

} // namespace tessik
