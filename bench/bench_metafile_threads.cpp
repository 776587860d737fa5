// SPDX-License-Identifier: MIT
// How the number of threads in Qt's pool changes the time a metafile takes to draw: the raster
// engine hands the spans of large fills to the pool and waits for them. A picture of 300
// overlapping shapes and some text drawn at 110 x 110 pixels (what a small icon's page needs)
// up to 3300 x 3300 (11 megapixels), with the pool held at one thread (what the player makes
// for one drawing), at four and at one a core.
//
//   bench_metafile_threads [--benchmark_repetitions=9 --benchmark_report_aggregates_only=true]

#include "drawingthreads.h"
#include "emf/emfplayer.h"
#include "emfwriter.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QThread>

#include <memory>
#include <string>
#include <vector>

using namespace tessik::decoding;
using namespace tessik::test;

namespace {

QByteArray shapesAndText()
{
    EmfWriter w(110, 110);
    w.createPen(1, 0, 0, qRgb(0, 0, 0)).selectObject(1);
    for (int i = 0; i < 300; ++i) {
        w.createBrush(2, 0, qRgb((i * 37) & 255, (i * 91) & 255, (i * 13) & 255)).selectObject(2);
        const int x = (i * 17) % 90, y = (i * 29) % 90;
        if (i % 2)
            w.ellipse(x, y, x + 20 + i % 40, y + 20 + i % 30);
        else
            w.poly(3, { { x, y }, { x + 40, y + 5 }, { x + 10, y + 45 } });
        w.deleteObject(2);
    }
    w.createFont(3, -12, QStringLiteral("DejaVu Sans")).selectObject(3).setBkMode(1);
    for (int i = 0; i < 8; ++i)
        w.extTextOutW(2, 2 + i * 13, QStringLiteral("Metafile text %1").arg(i));
    return w.file();
}

// Drawings held open, to give the pool more threads (ended before the program ends, while the
// pool is still there).
std::vector<std::unique_ptr<DrawingThreads>> held;

// range(0): the side of the square canvas; range(1): the pool's threads (0: one a core).
void draw(benchmark::State &state)
{
    static const EmfReadResult read = readEmf(shapesAndText());
    if (!read.ok()) {
        state.SkipWithError("the picture was refused");
        return;
    }
    const int side = int(state.range(0));
    const int threads = state.range(1) > 0 ? int(state.range(1)) : QThread::idealThreadCount();
    QImage image(side, side, QImage::Format_RGB32);
    // The pool has a thread for each drawing under way: drawings held open beside this one make
    // it bigger. The cases of one thread run first, as a process's pool keeps what it made.
    while (int(held.size()) < threads - 1)
        held.push_back(std::make_unique<DrawingThreads>());
    if (DrawingThreads::made() > threads) {
        state.SkipWithError("the pool has more threads than wanted");
        return;
    }
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        read.value()->draw(painter, image.size());
    }
    state.SetLabel(std::to_string(side) + " px square, " + std::to_string(DrawingThreads::made()) + " pool threads");
}

void sizesAndPools(benchmark::internal::Benchmark *b)
{
    for (const int threads : { 1, 4, 0 }) {
        for (const int side : { 110, 1100, 2200, 3300 })
            b->Args({ side, threads });
    }
}

BENCHMARK(draw)->Apply(sizesAndPools)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    held.clear();
    return 0;
}
