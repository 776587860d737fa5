// SPDX-License-Identifier: MIT
#pragma once

#include "pageoptions.h"
#include "pagesink.h"
#include "runmerger.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessik {

// Writes characters as page text: "&", "<" and ">" become "&amp;", "&lt;" and "&gt;".
std::string escapeText(std::string_view text);

// The reference forms of one pixel's fill, plain and slow: PixelEncoder writes the same bytes
// in bulk, and the encoder's tests and the ascii fuzz target hold it to these.
//
// The fill of a pixel whose colour code is `code`, as written to the page: the fill text (as
// UTF-8, see utf8text.h), or blanks (one for a one-character fill, two otherwise) when the
// code equals the background colour text exactly.
std::string ColorFill(const PageOptions &options, std::string_view code);

// The fill of the n-th pixel of a run (n counts from 1) taken from the ascii picture text:
// its n-th character, once for a one-character fill, twice for a two-character fill, and
// nothing for any other fill length or when the text has fewer than n characters.
std::string AsciiFill(const PageOptions &options, std::string_view asciiText, uint64_t n);

// The body of the page, pixel by pixel: a colour tag wherever the colour changes (also across
// row ends), then the pixel's fill. One encoder serves one run; it keeps the previous colour
// and the pixel count between rows. The options and the ascii text (UTF-8, as the ascii
// picture reader gives it) must outlive it.
class PixelEncoder
{
public:
    PixelEncoder(const PageOptions &options, std::string_view asciiText);

    // Continues a page in the middle, as if `pixelsBefore` pixels had been encoded already:
    // the last of them had colour `previousColor` (-1 when there is none) and `asciiRest` is
    // what they left of the ascii text.
    void resumeAt(int64_t previousColor, std::string_view asciiRest, uint64_t pixelsBefore);

    // Most bytes one pixel may touch in the output buffer (it adds fewer).
    size_t maxPixelBytes() const { return m_maxPixelBytes; }

    // Encodes one row of colour values (red in the low byte). With a colour tolerance the row's
    // runs are merged first (see runmerger.h); rows are counted from the pixels encoded, so
    // every row must have the same width. Returns false when the output failed; the encoder's
    // state is then undefined.
    bool encodeRow(const uint32_t *colors, size_t width, OutputBuffer &out);

    // Ends a row: a carriage return and a line feed.
    bool endRow(OutputBuffer &out);

    uint64_t pixelCount() const { return m_pixelCount; }

    // The colour the last pixel of row `row` is written in: its own without a tolerance, else
    // the colour of its merged run. Lets a band of rows start where the band before ended.
    uint32_t lastWrittenColor(const uint32_t *colors, size_t width, uint64_t row);

    // Fills up to this many bytes are written as one fixed-size block.
    static constexpr size_t FillBlock = 8;

private:
    char *encodeRun(const uint32_t *colors, size_t count, char *cursor);
    char *writeTag(uint32_t color, char *cursor);
    void writeAsciiFill(char *&cursor);

    std::string_view m_ascii; // what is left of the ascii text, in ascii mode
    bool m_asciiMode;
    int m_asciiRepeat = 0; // 0, 1 or 2 copies of each ascii character
    int64_t m_background; // colour value of the background code, -1 when it is none
    std::string m_fill; // escaped fill text, UTF-8
    std::string m_blank; // the blanks for background pixels
    bool m_shortFills = false; // both fit in FillBlock
    char m_fillBlock[FillBlock] = {};
    char m_blankBlock[FillBlock] = {};
    int64_t m_previous = -1; // colour of the last pixel encoded, -1 before the first
    uint64_t m_pixelCount = 0;
    size_t m_maxPixelBytes;
    std::optional<RunMerger> m_merger; // only with a colour tolerance
    std::vector<uint32_t> m_merged; // the merged row
};

} // namespace tessik
