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

// The cells of the page as terminal text, row by row: the same characters the page has (the
// fill, blanks for background pixels, or the ascii picture's characters), each colour change
// written as one SGR escape sequence in the options' terminal colours. Every row starts with
// the text styles (bold, italic, underline, strike out) and ends in a reset and a line feed,
// so each row stands on its own and the terminal is left as it was. With TerminalColors::None
// no escape sequence is written at all.
//
// With a colour tolerance the row's runs are merged first, as on the page (see runmerger.h),
// and each run is written in its merged colour; in 256 or 16 colours the merged colour is then
// taken to the palette, so a run that straddles two palette colours still has one sequence.
//
// Characters a terminal would take as controls (C0 and C1 controls, DEL, bytes that start no
// UTF-8 character) are written as blanks: an ascii picture text is never a way to send the
// terminal commands. The options and the ascii text must outlive the encoder.
class AnsiEncoder
{
public:
    AnsiEncoder(const PageOptions &options, std::string_view asciiText);

    // Continues after `pixelsBefore` pixels, whose ascii characters left `asciiRest`. Rows are
    // independent, so the colour before does not matter.
    void resumeAt(int64_t previousColor, std::string_view asciiRest, uint64_t pixelsBefore);

    // Most bytes one pixel may touch in the output buffer, with room for its row's share of
    // the styles at a row's start and the reset at its end (every row has a pixel).
    size_t maxPixelBytes() const { return m_maxPixelBytes; }

    // Encodes one whole row of colour values (red in the low byte): its styles and its cells.
    // Returns false when the output failed.
    bool encodeRow(const uint32_t *colors, size_t width, OutputBuffer &out);

    // Ends a row: the reset (unless there are no colours) and a line feed.
    bool endRow(OutputBuffer &out);

    uint64_t pixelCount() const { return m_pixelCount; }

private:
    template<TerminalColors Colors> char *encodeRun(const uint32_t *colors, size_t count, char *cursor);
    template<TerminalColors Colors> char *changeColor(uint32_t color, char *cursor);
    void writeAsciiFill(char *&cursor);

    static constexpr size_t FillBlock = 8;

    TerminalColors m_colors;
    std::string_view m_ascii; // what is left of the ascii text, in ascii mode
    bool m_asciiMode;
    int m_asciiRepeat; // 0, 1 or 2 copies of each ascii character
    int64_t m_background; // colour value of the background code, -1 when it is none
    char m_fillBlock[FillBlock] = {};
    char m_blankBlock[FillBlock] = {};
    size_t m_fillSize = 0;
    size_t m_blankSize = 0;
    std::string m_rowStart; // the styles' escape sequence, empty when there are none
    std::string_view m_rowEnd;
    int64_t m_previous = -1; // the colour of the last pixel of this row, -1 at its start
    int m_previousCode = -1; // the palette colour written for it, in the 256 and 16 colours
    uint64_t m_pixelCount = 0;
    size_t m_maxPixelBytes;
    std::optional<RunMerger> m_merger; // only with a colour tolerance
    std::vector<uint32_t> m_merged; // the merged row
};

// The fill text as a terminal is given it: characters it would take as controls become
// blanks, one for each.
std::string terminalText(std::string_view text);

} // namespace tessik
