// SPDX-License-Identifier: MIT
#pragma once

#include "pageoptions.h"
#include "pagesink.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace tessik {

// Where a canvas's rows come from when they are still being made (a picture decoded while its
// page is written): a run waits for the rows it is about to encode.
class RowSupply
{
public:
    virtual ~RowSupply() = default;
    // Blocks until the first `rows` rows of the canvas are in place (true) or can no longer
    // come (false: the picture failed). May be called from several threads at once.
    virtual bool waitForRows(size_t rows) const = 0;
};

// The working canvas as the run reads it: width x height colour values (red in the low byte),
// row after row from the top, each row `stride` values after the one before.
struct Canvas
{
    size_t width = 0;
    size_t height = 0;
    const uint32_t *pixels = nullptr;
    size_t stride = 0;
    // Null when every row is in place; otherwise rows are read only once it says they are.
    const RowSupply *supply = nullptr;

    const uint32_t *row(size_t i) const
    {
        assert(i < height);
        return pixels + i * stride;
    }
    uint64_t pixelCount() const { return static_cast<uint64_t>(width) * height; }
};

enum class RunResult {
    Written, // the whole page went to the sink
    Stopped, // the progress callback asked to stop; the sink got part of the page
    SinkFailed, // the sink refused a chunk
    EmptyCanvas, // the canvas has no pixels; nothing was written
    SourceFailed, // the canvas's supply gave up before every row came; the sink got part of the page
};

// Called after each row with the pixels encoded so far and the canvas's pixel count;
// returning false stops the run before the next row.
using RunProgress = std::function<bool(uint64_t done, uint64_t total)>;

// How a run shares its work among threads. Large canvases are cut into bands of rows that
// worker threads encode ahead while the calling thread hands finished bands to the sink in
// order; the page is the same byte for byte. The calling thread alone calls the progress
// callback and the sink.
struct RunTuning
{
    unsigned workers = 0; // encoding threads; 0: one fewer than the machine has, at most 3
    size_t rowsPerBand = 0; // 0: as many rows as make at most a megabyte of page
    uint64_t parallelFrom = 1 << 18; // canvases with fewer pixels are encoded on the calling thread
};

// Writes the whole page for `canvas` to `sink`: the head, every row ending in a carriage
// return and line feed, the tail, and one carriage return and line feed. `asciiText` is the
// ascii picture text (UTF-8), used when the options say so. The page is streamed: memory use
// does not grow with the canvas.
RunResult generatePage(const Canvas &canvas, const PageOptions &options, std::string_view asciiText, PageSink &sink,
                       const RunProgress &progress = {});
RunResult generatePage(const Canvas &canvas, const PageOptions &options, std::string_view asciiText, PageSink &sink,
                       const RunProgress &progress, const RunTuning &tuning);

} // namespace tessik
