// SPDX-License-Identifier: MIT
#pragma once

#include "ansiencoder.h"
#include "pageoptions.h"
#include "pixelencoder.h"

#include <string>
#include <string_view>
#include <variant>

namespace tessik {

// The encoder of a run's rows in the format its options ask for: the web page's pixel encoder
// or the terminal's. The choice is made once, and each call is passed on per row, never per
// pixel. The options and the ascii text must outlive it.
class RowEncoder
{
public:
    RowEncoder(const PageOptions &options, std::string_view asciiText);

    void resumeAt(int64_t previousColor, std::string_view asciiRest, uint64_t pixelsBefore)
    {
        std::visit([&](auto &encoder) { encoder.resumeAt(previousColor, asciiRest, pixelsBefore); }, m_encoder);
    }
    size_t maxPixelBytes() const
    {
        return std::visit([](const auto &encoder) { return encoder.maxPixelBytes(); }, m_encoder);
    }
    bool encodeRow(const uint32_t *colors, size_t width, OutputBuffer &out)
    {
        return std::visit([&](auto &encoder) { return encoder.encodeRow(colors, width, out); }, m_encoder);
    }
    bool endRow(OutputBuffer &out)
    {
        return std::visit([&](auto &encoder) { return encoder.endRow(out); }, m_encoder);
    }
    // The colour the last pixel of a row is written in; the terminal's encoder takes the
    // pixel's own.
    uint32_t lastWrittenColor(const uint32_t *colors, size_t width, uint64_t row)
    {
        if (auto *pixels = std::get_if<PixelEncoder>(&m_encoder))
            return pixels->lastWrittenColor(colors, width, row);
        return width == 0 ? 0 : colors[width - 1] & 0xFFFFFFu;
    }
    uint64_t pixelCount() const
    {
        return std::visit([](const auto &encoder) { return encoder.pixelCount(); }, m_encoder);
    }

private:
    std::variant<PixelEncoder, AnsiEncoder> m_encoder;
};

// What comes before the first row and after the last: the page's head, and its tail with one
// carriage return and line feed; nothing for terminal text, whose rows each end in a reset.
std::string pageHead(const PageOptions &options);
std::string pageTail(const PageOptions &options);

} // namespace tessik
