// SPDX-License-Identifier: MIT
#pragma once

#include "generationrun.h"
#include "raster/rowdecoder.h"
#include "workingpicture.h"

#include <QSize>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace tessik::inputs {

// A canvas filled on a thread of its own from a picture decoded row by row, while a page is
// written from it: the run waits for rows that are not there yet (the view's supply). The
// canvas is sampled from the picture exactly as buildCanvas samples a whole picture, so the
// page is the same; at a scale below 100 % the picture is never held whole, only the canvas.
class StreamedCanvas final : public RowSupply
{
public:
    // Starts filling a canvas of `size` from `decoder`; null where the size is not one a canvas
    // can have, or its memory or the thread cannot be had: the canvas is then built the usual
    // way, which says why.
    static std::unique_ptr<StreamedCanvas> start(std::unique_ptr<decoding::RowDecoder> decoder, QSize size);

    // Stops the decoding, if it is still going, and waits for it.
    ~StreamedCanvas() override;
    StreamedCanvas(const StreamedCanvas &) = delete;
    StreamedCanvas &operator=(const StreamedCanvas &) = delete;

    Canvas view() const;
    size_t width() const { return m_canvas.width(); }
    size_t height() const { return m_canvas.height(); }

    bool waitForRows(size_t rows) const override;

    // Ends the decoding soon, from any thread: the rows not decoded by then never come, and a
    // run waiting for them fails at once.
    void stop() { m_stop.store(true, std::memory_order_relaxed); }

private:
    StreamedCanvas(std::unique_ptr<decoding::RowDecoder> decoder, QSize size);
    void fill();
    void publish(size_t rows, bool finished);

    std::unique_ptr<decoding::RowDecoder> m_decoder;
    CanvasImage m_canvas;
    std::vector<QRgb> m_line; // a decoded picture row that is not decoded straight into the canvas

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_arrived;
    size_t m_ready = 0; // canvas rows in place
    bool m_finished = false; // no more rows will come
    std::atomic<bool> m_stop { false };
    std::thread m_thread;
};

} // namespace tessik::inputs
