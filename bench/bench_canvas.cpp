// SPDX-License-Identifier: MIT
// Building the canvas from a decoded picture at different scales, reporting canvas pixels per
// second: the cost follows the canvas's size, not the picture's or the scale's.

#include "workingpicture.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <random>

using namespace tessik;

namespace {

QImage photo(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    std::mt19937 random(7);
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = static_cast<QRgb>(random()) | 0xFF000000u;
    }
    return image;
}

// Argument: the scale in percent, from a 1000 x 750 picture.
void BM_BuildCanvas(benchmark::State &state)
{
    static const QImage picture = photo(1000, 750);
    const QSize size = inputs::workingSize(picture.size(), static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const inputs::CanvasResult canvas = inputs::buildCanvas(picture, size, QStringLiteral("photo.bmp"));
        benchmark::DoNotOptimize(canvas.value().canvas.view().pixels);
    }
    state.SetItemsProcessed(state.iterations() * int64_t { size.width() } * size.height());
}

} // namespace

BENCHMARK(BM_BuildCanvas)->Arg(10)->Arg(50)->Arg(100)->Arg(250)->Arg(999)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
