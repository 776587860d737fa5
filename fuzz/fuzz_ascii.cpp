// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes as an ascii picture file: they are decoded and their lines joined as
// the reader does, then written as the characters of a small page. The fast encoder,
// in one pass and in bands of one row on worker threads, must write exactly the page the
// definition (one colour code and one fill call per pixel) gives.

#include "asciitext.h"
#include "generationrun.h"
#include "modColor.h"
#include "pageframe.h"
#include "pagesink.h"
#include "pixelencoder.h"
#include "textfile.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    // Three bytes shape the page: the canvas's width and height (1 to 16), and the fill and
    // colour pattern; the rest is the text file.
    const size_t width = data[0] % 16 + 1;
    const size_t height = data[1] % 16 + 1;
    const uint8_t shape = data[2];
    static constexpr std::array<const char *, 4> fills { "X", "XX", "", "\xC3\xA9" };
    static constexpr std::array<uint32_t, 4> colours { 0x000000, 0x0000FF, 0xFF0000, 0x123456 };

    const QByteArray file(reinterpret_cast<const char *>(data + 3), static_cast<qsizetype>(size - 3));
    const std::string ascii = inputs::joinLines(platform::decodeText(file));

    PageOptions options;
    options.useAscii = true;
    options.asciiFile = "picture.txt";
    options.fill = fills[shape & 3];
    std::vector<uint32_t> pixels(width * height);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = colours[(i * (shape >> 2 | 1) + (i >> (shape >> 6))) & 3];
    const Canvas canvas { width, height, pixels.data(), width };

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
    if (inOrder.text != banded.text || inOrder.text != pageByDefinition(canvas, options, ascii))
        __builtin_trap();
    return 0;
}
