// SPDX-License-Identifier: MIT
#include "svgbands.h"

#include "svgrenderer.h"
#include "svgthreads.h"

#include <QRect>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tessik::platform::svg {

namespace {

using Clock = std::chrono::steady_clock;

// Each band walks the whole document again (librsvg builds and strokes every path, wherever it
// lies), which for a busy drawing costs more than filling the band's pixels. So the first band
// is a quarter of the page, or of about firstBandPixels, at least minBandRows tall, and each
// next one twice as tall up to about maxBandPixels, so that the clock and the stop flag are
// still looked at often. The bands depend on the page's size only: where a band ends can
// change a pixel (a gradient is computed from the band's origin), and a page is the same
// however fast it was drawn.
constexpr qint64 firstBandPixels = qint64(1) << 18;
constexpr qint64 maxBandPixels = qint64(1) << 20;
constexpr int minBandRows = 16;
// A small page whose first band shows the rest will take longer than this is shared among
// threads: then it pays for making them and loading their handles.
constexpr std::chrono::milliseconds worthSharing(60);
// Cairo's image surfaces are at most 32,767 pixels a side.
constexpr int maxTileWidth = 16384;

// The first row of each band, and the page's height last.
std::vector<int> bandTops(QSize size, int tileWidth)
{
    const int height = size.height();
    int rows = int(std::clamp<qint64>(std::min<qint64>(height / 4, firstBandPixels / tileWidth), minBandRows, height));
    const int most = int(std::clamp<qint64>(maxBandPixels / tileWidth, rows, height));
    std::vector<int> tops;
    for (int top = 0; top < height; top += rows, rows = std::min(rows * 2, most))
        tops.push_back(top);
    tops.push_back(height);
    return tops;
}

} // namespace

std::chrono::milliseconds svgDrawingBudget(QSize size)
{
    const qint64 pixels = qint64(size.width()) * size.height();
    return std::chrono::milliseconds(std::max<qint64>(1000, pixels * 60 / 1'000'000));
}

BandOutcome drawInBands(const QByteArray &document, QSize natural, const BandTarget &target, const DrawStop *stop,
                        std::chrono::nanoseconds budget, const RsvgDocument *first, int helpers)
{
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline = start + budget;
    BandOutcome outcome;
    const QSize size = target.size;
    if (size.isEmpty() || natural.isEmpty())
        return outcome;
    const int columns = (size.width() + maxTileWidth - 1) / maxTileWidth;
    const int tileWidth = (size.width() + columns - 1) / columns;

    const std::vector<int> tops = bandTops(size, tileWidth);
    const int bands = int(tops.size()) - 1;
    std::atomic<int> next { 0 };
    std::atomic<bool> quit { false };
    std::mutex lock; // over `outcome`
    const std::thread::id caller = std::this_thread::get_id();
    std::unique_ptr<RsvgDocument> callerOwn;
    const auto fail = [&](bool outOfMemory, const QString &failure) {
        std::lock_guard<std::mutex> guard(lock);
        outcome.outOfMemory = outcome.outOfMemory || outOfMemory;
        if (outcome.failure.isEmpty())
            outcome.failure = failure;
        if (outOfMemory)
            quit = true;
    };
    // Draws bands, top to bottom, while there are some and time is left (at most `most`); each
    // thread has its own handle.
    const auto drawBands = [&](std::unique_ptr<RsvgDocument> &own, int most) {
        const RsvgDocument *handle = std::this_thread::get_id() == caller && first != nullptr ? first : own.get();
        for (int drawn = 0; drawn < most; ++drawn) {
            if (quit.load() || (stop != nullptr && stop->load()))
                return;
            if (Clock::now() >= deadline) {
                std::lock_guard<std::mutex> guard(lock);
                outcome.overBudget = true;
                quit = true;
                return;
            }
            const int band = next.fetch_add(1);
            if (band >= bands)
                return;
            const int top = tops[size_t(band)];
            const int rows = tops[size_t(band) + 1] - top;
            if (handle == nullptr) {
                QString problem;
                own = RsvgDocument::load(document, problem);
                if (!own) // it was read once: what is missing now is memory
                    return fail(true, problem);
                handle = own.get();
            }
            for (int column = 0; column < columns; ++column) {
                const QRect tile
                    = QRect(column * tileWidth, top, tileWidth, rows).intersected(QRect(QPoint(0, 0), size));
                uchar *pixels = target.pixels + qsizetype(tile.y()) * target.stride + qsizetype(tile.x()) * 4;
                QString failure;
                const bool ok = handle->drawTile(pixels, target.stride, target.opaque, tile, size, natural, failure);
                if (!ok || !failure.isEmpty())
                    fail(!ok, failure);
                if (!ok)
                    return;
            }
        }
    };
    const int wanted = std::min(bands - 1, maxSvgHelperThreads);
    if (helpers < 0) {
        // A large page is shared at once. A small one is drawn alone unless its first band
        // shows it to be slow, when the rest is shared.
        if (qint64(size.width()) * size.height() >= svgThreadedPixels) {
            helpers = wanted;
        } else {
            drawBands(callerOwn, 1);
            // The rest estimated at the first band's time a row.
            const double rowsLeft = size.height() - tops[1];
            const auto took = Clock::now() - start;
            helpers = took * (rowsLeft / tops[1]) > worthSharing ? wanted : 0;
        }
    }
    outcome.threads = runOnDrawingThreads(helpers, [&] {
        if (std::this_thread::get_id() == caller) {
            drawBands(callerOwn, bands);
        } else {
            std::unique_ptr<RsvgDocument> own;
            drawBands(own, bands);
        }
    });
    return outcome;
}

} // namespace tessik::platform::svg
