// SPDX-License-Identifier: MIT
#include "streamedcanvas.h"

#include "canvaspixels.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <system_error>

namespace tessik::inputs {

std::unique_ptr<StreamedCanvas> StreamedCanvas::start(std::unique_ptr<decoding::RowDecoder> decoder, QSize size)
{
    if (!decoder || size.width() <= 0 || size.height() <= 0
        || int64_t { size.width() } * size.height() > MaxCanvasPixels)
        return nullptr;
    try {
        std::unique_ptr<StreamedCanvas> canvas(new StreamedCanvas(std::move(decoder), size));
        canvas->m_thread = std::thread([raw = canvas.get()] { raw->fill(); });
        return canvas;
    } catch (const std::bad_alloc &) {
    } catch (const std::system_error &) {
    }
    return nullptr;
}

StreamedCanvas::StreamedCanvas(std::unique_ptr<decoding::RowDecoder> decoder, QSize size)
    : m_decoder(std::move(decoder))
    , m_canvas(static_cast<size_t>(size.width()), static_cast<size_t>(size.height()))
    , m_line(static_cast<size_t>(m_decoder->size().width()))
{
}

StreamedCanvas::~StreamedCanvas()
{
    m_stop.store(true, std::memory_order_relaxed);
    if (m_thread.joinable())
        m_thread.join();
}

Canvas StreamedCanvas::view() const
{
    Canvas view = m_canvas.view();
    view.supply = this;
    return view;
}

bool StreamedCanvas::waitForRows(size_t rows) const
{
    std::unique_lock lock(m_mutex);
    m_arrived.wait(lock, [&] { return m_ready >= rows || m_finished; });
    return m_ready >= rows;
}

void StreamedCanvas::publish(size_t rows, bool finished)
{
    {
        std::lock_guard lock(m_mutex);
        m_ready = rows;
        m_finished = finished;
    }
    m_arrived.notify_all();
}

void StreamedCanvas::fill()
{
    const QSize picture = m_decoder->size();
    const size_t width = m_canvas.width();
    const size_t height = m_canvas.height();
    const std::vector<int> columns = sampleIndices(static_cast<int>(width), picture.width());
    const std::vector<int> rows = sampleIndices(static_cast<int>(height), picture.height());
    const bool sameWidth = width == static_cast<size_t>(picture.width());
    // A decoder that holds the whole picture anyway holds it in the canvas, where it is the
    // canvas's size.
    if (sameWidth && height == static_cast<size_t>(picture.height()))
        m_decoder->decodeInto(reinterpret_cast<QRgb *>(m_canvas.row(0)));
    size_t y = 0; // the next canvas row
    // Every row of the picture is decoded (or passed over by a decoder that still decodes what
    // it passes over), also those no canvas row samples, and the last canvas row is given only
    // once they are: a picture that fails in its last rows fails here as it does decoded whole.
    const size_t lastRow = height - 1;
    const bool skips = m_decoder->skips();
    bool whole = true;
    for (int from = 0; from < picture.height(); ++from) {
        if (m_stop.load(std::memory_order_relaxed)) {
            whole = false;
            break;
        }
        const int next = y < height ? rows[y] : picture.height(); // the next picture row sampled
        if (from < next) {
            if (skips ? !m_decoder->skipRows(next - from) : !m_decoder->readRow(m_line.data())) {
                whole = false;
                break;
            }
            if (skips)
                from = next - 1;
            continue;
        }
        uint32_t *to = m_canvas.row(y);
        if (sameWidth) {
            // A canvas row is as wide as a picture row of 32-bit pixels: decoded in place.
            auto *argb = reinterpret_cast<QRgb *>(to);
            if (!m_decoder->readRow(argb)) {
                whole = false;
                break;
            }
            toColorValues(argb, to, width);
        } else {
            if (!m_decoder->readRow(m_line.data())) {
                whole = false;
                break;
            }
            for (size_t x = 0; x < width; ++x)
                to[x] = overWhite(m_line[static_cast<size_t>(columns[x])]);
        }
        // Enlarged: the rows below that sample the same picture row.
        for (++y; y < height && rows[y] == from; ++y)
            std::memcpy(m_canvas.row(y), m_canvas.row(y - 1), width * sizeof(uint32_t));
        publish(std::min(y, lastRow), false);
    }
    // Rows short of the whole canvas never come: the run fails on them.
    publish(whole ? y : std::min(y, lastRow), true);
}

} // namespace tessik::inputs
