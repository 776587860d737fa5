// SPDX-License-Identifier: MIT
#include "svgbands.h"

#include "svgmemory.h"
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

namespace tessik::decoding::svg {

namespace {

using Clock = std::chrono::steady_clock;

// Each band walks the whole document again: librsvg builds and strokes every path wherever it
// lies, and draws every filter, mask, clip path and group opacity onto a layer the size of the
// whole page, whatever the band. For a busy drawing that costs more than filling the band's
// pixels, so bands are few: a small page, or one that draws layers, has two (the top quarter,
// at least minBandRows, then the rest), so that a drawing that takes too long still stops once;
// a large page without layers has bands of about bandPixels, shared among the threads (a
// large page with layers drew slower on four threads than on one: each band pays for the
// page-sized layers again). Bands depend on the document and the page's size only: where a
// band ends can change a pixel (a gradient is computed from the band's origin), and a page is
// the same however fast it was drawn.
constexpr qint64 bandPixels = qint64(1) << 20;
constexpr int minBandRows = 16;
// Cairo's image surfaces are at most 32,767 pixels a side.
constexpr int maxTileWidth = 16384;

// Whether the document may draw onto layers (a filter, a mask, a clip path, an opacity, a
// blend), by its words alone: a wrong yes costs only smaller bands.
bool drawsLayers(const QByteArray &document)
{
    for (const char *word : { "filter", "mask", "clip-path", "opacity", "mix-blend-mode", "isolation" }) {
        if (document.contains(word))
            return true;
    }
    return false;
}

// The first row of each band, and the page's height last.
std::vector<int> bandTops(QSize size, int tileWidth, bool layered)
{
    const int height = size.height();
    std::vector<int> tops { 0 };
    if (layered || qint64(size.width()) * height < svgThreadedPixels) {
        tops.push_back(std::clamp(height / 4, std::min(minBandRows, height), height));
    } else {
        const int rows = int(std::clamp<qint64>(bandPixels / tileWidth, minBandRows, height));
        for (int top = rows; top < height; top += rows)
            tops.push_back(top);
    }
    if (tops.back() != height)
        tops.push_back(height);
    return tops;
}

} // namespace

std::chrono::milliseconds svgDrawingBudget(QSize size)
{
    const qint64 pixels = qint64(size.width()) * size.height();
    return std::chrono::milliseconds(std::max<qint64>(2000, pixels * 60 / 1'000'000));
}

BandOutcome drawInBands(const QByteArray &document, QSize natural, const BandTarget &target, const DrawStop *stop,
                        std::chrono::nanoseconds budget, const RsvgDocument *first, int helpers,
                        std::chrono::nanoseconds fixedPerBand)
{
    const Clock::time_point deadline = Clock::now() + budget;
    BandOutcome outcome;
    const QSize size = target.size;
    if (size.isEmpty() || natural.isEmpty())
        return outcome;
    const int columns = (size.width() + maxTileWidth - 1) / maxTileWidth;
    const int tileWidth = (size.width() + columns - 1) / columns;

    const bool layered = drawsLayers(document);
    const std::vector<int> tops = bandTops(size, tileWidth, layered);
    const int bands = int(tops.size()) - 1;
    std::atomic<int> next { 0 };
    // What a row has taken at the slowest, beyond the part of its band's time that does not depend
    // on the band's height (at most the band's time), in nanoseconds.
    std::atomic<double> slowestRow { 0 };
    std::atomic<double> fixedSeen { 0 };
    const double fixed = double(fixedPerBand.count());
    std::atomic<bool> quit { false };
    std::mutex lock; // over `outcome`
    const std::thread::id caller = std::this_thread::get_id();
    std::unique_ptr<RsvgDocument> callerOwn;
    qint64 handleBytes = 0; // what a handle loaded here is foreseen to take, once it is known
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
            if (handle == nullptr) {
                // Before a band is taken: a helper that cannot have a handle leaves its bands to
                // the others (the calling thread draws whatever is left).
                Result<std::unique_ptr<RsvgDocument>> loaded = RsvgDocument::load(document, handleBytes);
                if (!loaded.ok()) { // it was read once: what is missing now is memory
                    if (std::this_thread::get_id() == caller)
                        fail(true, loaded.failure().reason());
                    return;
                }
                own = std::move(loaded).value();
                handle = own.get();
            }
            const int band = next.fetch_add(1);
            if (band >= bands)
                return;
            const int top = tops[size_t(band)];
            const int rows = tops[size_t(band) + 1] - top;
            // A band is not begun when it would end past the budget: the part of a band's time
            // that does not depend on its height, then its rows at the slowest rate a row has
            // taken so far (as though the rest of a band's time were all its rows'). A taller
            // band than the first is foreseen taller: its page-sized layers once, its rows each.
            const Clock::duration expected
                = std::chrono::nanoseconds(qint64(fixedSeen.load() + double(rows) * slowestRow.load()));
            if (Clock::now() + expected >= deadline) {
                std::lock_guard<std::mutex> guard(lock);
                outcome.overBudget = true;
                quit = true;
                return;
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
            const double took = double(std::chrono::nanoseconds(Clock::now() - bandStart).count());
            const double fixedPart = std::min(fixed, took);
            for (double seen = fixedSeen.load();
                 fixedPart > seen && !fixedSeen.compare_exchange_weak(seen, fixedPart);) { }
            const double perRow = (took - fixedPart) / rows;
            for (double seen = slowestRow.load(); perRow > seen && !slowestRow.compare_exchange_weak(seen, perRow);) { }
        }
    };
    if (helpers < 0) {
        const bool large = qint64(size.width()) * size.height() >= svgThreadedPixels;
        helpers = large && !layered ? std::min(bands - 1, maxSvgHelperThreads) : 0;
    }
    // Every thread that joins parses the document again, all at about the same time: fewer join
    // when the address space cannot hold all their handles at once (and the caller's own, when it
    // was given none).
    if (helpers > 0) {
        handleBytes = svgHandleBytes(document);
        const int own = first == nullptr ? 1 : 0;
        helpers = std::max(0, handlesThatFit(helpers + own, handleBytes) - own);
    }
    // The first band alone, so that no thread begins a band before there is a rate to foresee
    // its time by.
    if (helpers > 0)
        drawBands(callerOwn, 1);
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

} // namespace tessik::decoding::svg
