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

namespace tessik::platform::svg {

namespace {

using Clock = std::chrono::steady_clock;

// Each band walks the whole document again (librsvg builds and strokes every path, wherever it
// lies), which for a busy drawing costs more than filling the band's pixels. So the first band
// is a quarter of the page, or of about firstBandPixels, at least minBandRows tall; later
// bands grow while one takes less than bandTime, so that the clock and the stop flag are
// still looked at often.
constexpr qint64 firstBandPixels = qint64(1) << 18;
constexpr int minBandRows = 16;
constexpr std::chrono::milliseconds bandTime(40);
// A small page whose first band shows the rest will take longer than this is shared among
// threads: then it pays for making them and loading their handles.
constexpr std::chrono::milliseconds worthSharing(60);
// Cairo's image surfaces are at most 32,767 pixels a side.
constexpr int maxTileWidth = 16384;

// The next band's height, from the last one's and what it took.
int nextBandRows(int rows, Clock::duration took, int height)
{
    if (took < bandTime)
        return std::min(rows * 2, height);
    if (took > 3 * bandTime)
        return std::max(rows / 2, minBandRows);
    return rows;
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

    std::atomic<int> nextRow { 0 };
    const int firstRows = int(std::clamp<qint64>(std::min<qint64>(size.height() / 4, firstBandPixels / tileWidth),
                                                 minBandRows, size.height()));
    std::atomic<int> bandRows { firstRows };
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
            const int rows = bandRows.load();
            const int top = nextRow.fetch_add(rows);
            if (top >= size.height())
                return;
            if (handle == nullptr) {
                QString problem;
                own = RsvgDocument::load(document, problem);
                if (!own) // it was read once: what is missing now is memory
                    return fail(true, problem);
                handle = own.get();
            }
            const Clock::time_point bandStart = Clock::now();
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
            bandRows = nextBandRows(rows, Clock::now() - bandStart, size.height());
        }
    };
    const int wanted = size.height() > firstRows ? maxSvgHelperThreads : 0;
    if (helpers < 0) {
        // A large page is shared at once. A small one is drawn alone unless its first band
        // shows it to be slow, when the rest is shared.
        if (qint64(size.width()) * size.height() >= svgThreadedPixels) {
            helpers = wanted;
        } else {
            drawBands(callerOwn, 1);
            const double rowsLeft = std::max(0, size.height() - nextRow.load());
            const auto took = Clock::now() - start;
            helpers = took * (rowsLeft / firstRows) > worthSharing ? wanted : 0;
        }
    }
    outcome.threads = runOnDrawingThreads(helpers, [&] {
        if (std::this_thread::get_id() == caller) {
            drawBands(callerOwn, size.height());
        } else {
            std::unique_ptr<RsvgDocument> own;
            drawBands(own, size.height());
        }
    });
    return outcome;
}

} // namespace tessik::platform::svg
