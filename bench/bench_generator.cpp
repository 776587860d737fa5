// SPDX-License-Identifier: MIT
// The generation run over canvases of different kinds, reporting pixels (items) and page
// bytes per second. The page goes to a sink that only counts, so this measures the encoder.

#include "benchpictures.h"
#include "generationrun.h"
#include "runmerger.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

using namespace tessik;

namespace {

class CountingSink final : public PageSink
{
public:
    bool write(std::string_view bytes) override
    {
        bytesWritten += bytes.size();
        benchmark::DoNotOptimize(bytes.data());
        return true;
    }
    uint64_t bytesWritten = 0;
};

constexpr size_t Width = 2000;
constexpr size_t Height = 1500;

// A few flat colours in long runs, as clip art has.
std::vector<uint32_t> flatPicture()
{
    std::vector<uint32_t> pixels(Width * Height);
    const uint32_t colours[] = { 0x000000, 0xFFFFFF, 0x0000FF, 0x00C000 };
    for (size_t y = 0; y < Height; ++y) {
        for (size_t x = 0; x < Width; ++x)
            pixels[y * Width + x] = colours[(x / 250 + y / 300) % 4];
    }
    return pixels;
}

// A new colour at every pixel, as a noisy photo has.
std::vector<uint32_t> photoPicture()
{
    std::vector<uint32_t> pixels(Width * Height);
    std::mt19937 random(42);
    for (uint32_t &pixel : pixels)
        pixel = random() & 0xFFFFFFu;
    return pixels;
}

// Argument 0: the whole page encoded on the calling thread; 1: in bands by worker threads.
void runPage(benchmark::State &state, const std::vector<uint32_t> &pixels, const PageOptions &options,
             const std::string &ascii)
{
    const Canvas canvas { Width, Height, pixels.data(), Width };
    RunTuning tuning;
    if (state.range(0) == 0)
        tuning.parallelFrom = UINT64_MAX;
    uint64_t bytes = 0;
    for (auto _ : state) {
        CountingSink sink;
        generatePage(canvas, options, ascii, sink, {}, tuning);
        bytes += sink.bytesWritten;
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Width * Height));
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

void BM_FlatPicture(benchmark::State &state)
{
    static const auto pixels = flatPicture();
    runPage(state, pixels, PageOptions {}, {});
}

void BM_PhotoPicture(benchmark::State &state)
{
    static const auto pixels = photoPicture();
    runPage(state, pixels, PageOptions {}, {});
}

void BM_AsciiText(benchmark::State &state)
{
    static const auto pixels = flatPicture();
    PageOptions options;
    options.asciiMode = true;
    std::string ascii;
    while (ascii.size() < Width * Height)
        ascii += "The quick brown fox jumps over the lazy dog & <friends>. ";
    runPage(state, pixels, options, ascii);
}

// Terminal text of the photo: argument 1 as above, argument 2 the colours (0 24-bit, 1 the 256
// colours, 2 the 16).
void BM_TerminalPhoto(benchmark::State &state)
{
    static const auto pixels = photoPicture();
    PageOptions options;
    options.format = PageFormat::Ansi;
    const TerminalColors colors[] = { TerminalColors::Full, TerminalColors::Xterm256, TerminalColors::Basic16 };
    options.terminalColors = colors[state.range(1)];
    runPage(state, pixels, options, {});
}

// The colour tolerance on the pictures of benchpictures.h: argument 0 the picture (0 photo,
// 1 screenshot, 2 drawing, 3 metafile canvas), 1 the tolerance, 2 as argument 0 of runPage.
// Set beside tolerance 0, it shows what merging runs adds to writing the page.
void BM_Tolerance(benchmark::State &state)
{
    static const bench::Picture pictures[]
        = { bench::photo(), bench::screenshot(), bench::drawing(), bench::metafile() };
    const bench::Picture &picture = pictures[state.range(0)];
    state.SetLabel(picture.name);
    const Canvas canvas { picture.width, picture.height, picture.pixels.data(), picture.width };
    PageOptions options;
    options.colorTolerance = static_cast<int>(state.range(1));
    RunTuning tuning;
    if (state.range(2) == 0)
        tuning.parallelFrom = UINT64_MAX;
    uint64_t bytes = 0;
    for (auto _ : state) {
        CountingSink sink;
        generatePage(canvas, options, {}, sink, {}, tuning);
        bytes += sink.bytesWritten;
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(canvas.pixelCount()));
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

// The run merger alone over every row of a picture, on the calling thread: arguments 0 and 1
// as for BM_Tolerance.
void BM_MergeRows(benchmark::State &state)
{
    static const bench::Picture pictures[]
        = { bench::photo(), bench::screenshot(), bench::drawing(), bench::metafile() };
    const bench::Picture &picture = pictures[state.range(0)];
    state.SetLabel(picture.name);
    RunMerger merger(static_cast<int>(state.range(1)));
    std::vector<uint32_t> merged(picture.width);
    for (auto _ : state) {
        for (size_t y = 0; y < picture.height; ++y) {
            merger.mergeRow(picture.pixels.data() + y * picture.width, picture.width, y, merged.data());
            benchmark::DoNotOptimize(merged.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(picture.width * picture.height));
}

} // namespace

BENCHMARK(BM_FlatPicture)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PhotoPicture)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AsciiText)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TerminalPhoto)->ArgsProduct({ { 0, 1 }, { 0, 1, 2 } })->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Tolerance)
    ->ArgsProduct({ { 0, 1, 2, 3 }, { 0, 2, 4, 8, 16 }, { 0, 1 } })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_MergeRows)->ArgsProduct({ { 0, 1, 2, 3 }, { 2, 4, 8, 16 } })->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
