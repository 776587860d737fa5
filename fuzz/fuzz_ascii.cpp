// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes as an ascii picture file: they are decoded and their lines joined as
// the reader does, then written as the characters of a small page. The fast encoder,
// in one pass and in bands of one row on worker threads, must write exactly the page the
// definition (one colour code and one fill call per pixel) gives. As terminal text, in the
// colours its first bytes choose, the same two runs must agree, and nothing of the text may
// reach the terminal as a command: its only controls are the line feeds and the encoder's own
// SGR sequences.

#include "asciitext.h"
#include "generationrun.h"
#include "modColor.h"
#include "pageframe.h"
#include "pagesink.h"
#include "pixelencoder.h"
#include "textfile.h"

#include <QString>

#include <array>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace tessik;

namespace {

std::string pageByDefinition(const Canvas &canvas, const PageOptions &options, std::string_view ascii)
{
    std::string page = HtmlTop(options);
    std::string previous;
    uint64_t n = 0;
    for (size_t y = 0; y < canvas.height; ++y) {
        for (size_t x = 0; x < canvas.width; ++x) {
            const std::string code = modColor::HexColor(static_cast<int32_t>(canvas.row(y)[x]));
            if (code != previous)
                page += (previous.empty() ? "<font color=\"#" : "</font><font color=\"#") + code + "\">";
            page += AsciiFill(options, ascii, ++n);
            previous = code;
        }
        page += "\r\n";
    }
    return page + HtmlBottom(options) + "\r\n";
}

// Whether `text` has `rows` lines and no control but the line feeds ending them and SGR
// sequences (ESC [ digits and semicolons m), and no C1 control (U+0080 to U+009F) either.
bool isSafeTerminalText(std::string_view text, size_t rows)
{
    size_t lineFeeds = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            ++lineFeeds;
        } else if (c == 0x1B) {
            if (i + 1 >= text.size() || text[i + 1] != '[')
                return false;
            i += 2;
            while (i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == ';'))
                ++i;
            if (i >= text.size() || text[i] != 'm')
                return false;
        } else if (c < 0x20 || c == 0x7F) {
            return false;
        } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
            return false;
        }
    }
    return lineFeeds == rows && !text.empty() && text.back() == '\n';
}

// The run's text in one pass and in bands of one row on worker threads.
std::pair<std::string, std::string> bothWays(const Canvas &canvas, const PageOptions &options, std::string_view ascii)
{
    StringSink inOrder;
    RunTuning single;
    single.workers = 1;
    single.parallelFrom = UINT64_MAX;
    if (generatePage(canvas, options, ascii, inOrder, {}, single) != RunResult::Written)
        __builtin_trap();
    StringSink banded;
    RunTuning bands;
    bands.workers = 2;
    bands.rowsPerBand = 1;
    bands.parallelFrom = 0;
    if (generatePage(canvas, options, ascii, banded, {}, bands) != RunResult::Written)
        __builtin_trap();
    return { inOrder.text, banded.text };
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    // Three bytes shape the page: the canvas's width and height (1 to 16, the low bits), and
    // the fill and colour pattern; the rest is the text file.
    const size_t width = data[0] % 16 + 1;
    const size_t height = data[1] % 16 + 1;
    const uint8_t shape = data[2];
    static constexpr std::array<const char *, 4> fills { "X", "XX", "", "\xC3\xA9" };
    static constexpr std::array<uint32_t, 4> colours { 0x000000, 0x0000FF, 0xFF0000, 0x123456 };

    const QByteArray file(reinterpret_cast<const char *>(data + 3), static_cast<qsizetype>(size - 3));
    const std::string ascii = inputs::joinLines(platform::decodeText(file));

    PageOptions options;
    options.asciiMode = true;
    options.fill = fills[shape & 3];
    std::vector<uint32_t> pixels(width * height);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = colours[(i * (shape >> 2 | 1) + (i >> (shape >> 6))) & 3];
    const Canvas canvas { width, height, pixels.data(), width };

    const auto [page, bandedPage] = bothWays(canvas, options, ascii);
    if (page != bandedPage || page != pageByDefinition(canvas, options, ascii))
        __builtin_trap();

    // The high bits of the first two bytes choose the style and the colours of the terminal text.
    options.format = PageFormat::Ansi;
    options.bold = (data[0] & 0x10) != 0;
    static constexpr std::array<TerminalColors, 4> terminalColors { TerminalColors::Full, TerminalColors::Xterm256,
                                                                    TerminalColors::Basic16, TerminalColors::None };
    options.terminalColors = terminalColors[data[1] >> 4 & 3];
    const auto [text, bandedText] = bothWays(canvas, options, ascii);
    if (text != bandedText || !isSafeTerminalText(text, height))
        __builtin_trap();
    return 0;
}
