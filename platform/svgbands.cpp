// SPDX-License-Identifier: MIT
#include "svgbands.h"

#include "svgrenderer.h"
#include "svgthreads.h"

#include <QRect>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace tessik::platform::svg {

namespace {

// A band's pixels: each band walks the whole document again, so bands are not made smaller
// than needed for the clock and the stop flag to be looked at often enough.
constexpr qint64 bandPixels = qint64(1) << 20;
constexpr int minBandRows = 16;
// Cairo's image surfaces are at most 32,767 pixels a side.
constexpr int maxTileWidth = 16384;

} // namespace

std::chrono::milliseconds svgDrawingBudget(QSize size)
{
    const qint64 pixels = qint64(size.width()) * size.height();
    return std::chrono::milliseconds(std::max<qint64>(1000, pixels * 60 / 1'000'000));
}

BandOutcome drawInBands(const QByteArray &document, QSize natural, const BandTarget &target, const DrawStop *stop,
                        std::chrono::nanoseconds budget, const RsvgDocument *first, int helpers)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + budget;
    BandOutcome outcome;
    const QSize size = target.size;
    if (size.isEmpty() || natural.isEmpty())
        return outcome;
    const int columns = (size.width() + maxTileWidth - 1) / maxTileWidth;
    const int tileWidth = (size.width() + columns - 1) / columns;
    const int bandRows = int(std::clamp<qint64>(bandPixels / tileWidth, minBandRows, size.height()));
    const int rows = (size.height() + bandRows - 1) / bandRows;
    const int tiles = rows * columns;
    if (helpers < 0)
        helpers = qint64(size.width()) * size.height() >= svgThreadedPixels ? maxSvgHelperThreads : 0;
    helpers = std::min(helpers, tiles - 1);

    std::atomic<int> next { 0 };
    std::atomic<bool> quit { false };
    std::mutex lock; // over `outcome`
    const std::thread::id caller = std::this_thread::get_id();
    const auto job = [&] {
        std::unique_ptr<RsvgDocument> own;
        const RsvgDocument *handle = nullptr;
        for (;;) {
            if (quit.load() || (stop != nullptr && stop->load()))
                return;
            if (Clock::now() >= deadline) {
                std::lock_guard<std::mutex> guard(lock);
                outcome.overBudget = true;
                quit = true;
                return;
            }
            const int t = next.fetch_add(1);
            if (t >= tiles)
                return;
            if (handle == nullptr) {
                // The caller's thread takes `first`; every other thread loads its own.
                if (first != nullptr && std::this_thread::get_id() == caller) {
                    handle = first;
                } else {
                    QString problem;
                    own = RsvgDocument::load(document, problem);
                    if (!own) {
                        std::lock_guard<std::mutex> guard(lock);
                        outcome.outOfMemory = true;
                        quit = true;
                        return;
                    }
                    handle = own.get();
                }
            }
            const QRect tile((t % columns) * tileWidth, (t / columns) * bandRows, tileWidth, bandRows);
            const QRect clipped = tile.intersected(QRect(QPoint(0, 0), size));
            uchar *pixels = target.pixels + qsizetype(clipped.y()) * target.stride + qsizetype(clipped.x()) * 4;
            QString failure;
            const bool ok = handle->drawTile(pixels, target.stride, target.opaque, clipped, size, natural, failure);
            if (!ok || !failure.isEmpty()) {
                std::lock_guard<std::mutex> guard(lock);
                outcome.outOfMemory = outcome.outOfMemory || !ok;
                if (outcome.failure.isEmpty())
                    outcome.failure = failure;
                if (!ok)
                    quit = true;
            }
        }
    };
    outcome.threads = runOnDrawingThreads(helpers, job);
    return outcome;
}

} // namespace tessik::platform::svg
