// SPDX-License-Identifier: MIT
#include "generationrun.h"

#include "rowencoder.h"

#include <algorithm>
#include <cassert>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace tessik {

namespace {

// The most a row's end takes beyond its pixels: a carriage return and a line feed on the page
// (the terminal's reset and line feed are counted in its encoder's pixel bytes).
constexpr size_t RowEndBytes = 2;

bool isEmpty(const Canvas &canvas)
{
    return canvas.width == 0 || canvas.height == 0 || canvas.pixels == nullptr;
}

// The whole page on the calling thread; the sink writes on a thread of its own while the
// next buffer is encoded.
RunResult generateInOrder(const Canvas &canvas, const PageOptions &options, std::string_view asciiText, PageSink &sink,
                          const RunProgress &progress)
{
    RowEncoder encoder(options, asciiText);
    OutputBuffer out(sink, std::max(OutputBuffer::DefaultCapacity, 4 * encoder.maxPixelBytes()),
                     OutputBuffer::Writing::Background);
    const uint64_t total = canvas.pixelCount();

    if (!out.append(pageHead(options)))
        return RunResult::SinkFailed;
    for (size_t i = 0; i < canvas.height; ++i) {
        if (canvas.supply != nullptr && !canvas.supply->waitForRows(i + 1))
            return RunResult::SourceFailed;
        if (!encoder.encodeRow(canvas.row(i), canvas.width, out) || !encoder.endRow(out))
            return RunResult::SinkFailed;
        if (progress && !progress(encoder.pixelCount(), total))
            return RunResult::Stopped;
    }
    if (!out.append(pageTail(options)) || !out.finish())
        return RunResult::SinkFailed;
    return RunResult::Written;
}

// A sink for band buffers, which are made large enough never to hand anything over.
class NoSink final : public PageSink
{
public:
    bool write(std::string_view) override { return false; }
};

// The page cut into bands of rows, encoded by worker threads into a ring of buffers and
// handed to the sink, band after band, by the thread that runs the page.
//
// Every band can be encoded on its own: the colour before its first pixel is the one the
// encoder writes the last pixel of the row before in (merged runs never cross a row), and its ascii characters start at
// the character numbered like its first pixel. So the bands join into exactly the page the encoder writes in one pass.
class BandedRun
{
public:
    BandedRun(const Canvas &canvas, const PageOptions &options, std::string_view asciiText, size_t rowsPerBand,
              unsigned workers)
        : m_canvas(canvas)
        , m_options(options)
        , m_ascii(asciiText)
        , m_asciiMode(options.asciiMode)
        , m_rowsPerBand(rowsPerBand)
        , m_bandCount((canvas.height + rowsPerBand - 1) / rowsPerBand)
        , m_workerCount(workers)
    {
        const size_t maxPixelBytes = RowEncoder(options, asciiText).maxPixelBytes();
        const size_t bandBytes = rowsPerBand * (canvas.width * maxPixelBytes + RowEndBytes) + maxPixelBytes;
        const size_t slots = std::min<size_t>(2 * size_t { workers } + 2, m_bandCount);
        m_slots.reserve(slots);
        for (size_t i = 0; i < slots; ++i)
            m_slots.push_back(std::make_unique<Slot>(m_noSink, bandBytes));
        if (m_asciiMode)
            findAsciiStarts();
    }

    ~BandedRun() { stopWorkers(); }

    BandedRun(const BandedRun &) = delete;
    BandedRun &operator=(const BandedRun &) = delete;

    // False when no thread could be started; the caller then runs the page in order.
    bool startWorkers()
    {
        try {
            for (unsigned i = 0; i < m_workerCount; ++i)
                m_workers.emplace_back([this] { work(); });
        } catch (const std::system_error &) {
            stopWorkers();
            return false;
        }
        return true;
    }

    RunResult run(PageSink &sink, const RunProgress &progress)
    {
        const std::string top = pageHead(m_options);
        if (!top.empty() && !sink.write(top))
            return RunResult::SinkFailed;
        const uint64_t total = m_canvas.pixelCount();
        for (size_t band = 0; band < m_bandCount; ++band) {
            Slot &slot = *m_slots[band % m_slots.size()];
            {
                std::unique_lock lock(m_mutex);
                m_bandDone.wait(lock, [&] { return slot.band == band; });
            }
            const size_t firstRow = band * m_rowsPerBand;
            const size_t endRow = std::min(firstRow + m_rowsPerBand, m_canvas.height);
            for (size_t row = firstRow; row < endRow; ++row) {
                if (progress && !progress(uint64_t { row + 1 } * m_canvas.width, total))
                    return RunResult::Stopped;
            }
            if (slot.sourceFailed)
                return RunResult::SourceFailed;
            // A band that did not fit its buffer is a fault of the sizes above, never of the
            // page: it is not handed over in part.
            assert(slot.encoded && "a band's rows did not fit its buffer");
            if (!slot.encoded)
                return RunResult::SinkFailed;
            const std::string_view bytes = slot.buffer.buffered();
            if (!bytes.empty() && !sink.write(bytes))
                return RunResult::SinkFailed;
            {
                std::lock_guard lock(m_mutex);
                slot.buffer.dropBuffered();
                slot.band = NoBand;
                m_handedOver = band + 1;
            }
            // One buffer is free again: one worker may go on.
            m_bufferFree.notify_one();
        }
        const std::string bottom = pageTail(m_options);
        return bottom.empty() || sink.write(bottom) ? RunResult::Written : RunResult::SinkFailed;
    }

private:
    static constexpr size_t NoBand = static_cast<size_t>(-1);

    struct Slot
    {
        Slot(PageSink &sink, size_t capacity)
            : buffer(sink, capacity)
        {
        }
        OutputBuffer buffer;
        size_t band = NoBand; // the band the buffer holds, once it is encoded
        bool encoded = false; // the whole band went into the buffer
        bool sourceFailed = false; // the band's rows never came
    };

    // Byte offsets of the ascii characters each band starts with.
    void findAsciiStarts()
    {
        m_asciiStarts.reserve(m_bandCount);
        const uint64_t pixelsPerBand = uint64_t { m_rowsPerBand } * m_canvas.width;
        size_t offset = 0;
        for (size_t band = 0; band < m_bandCount; ++band) {
            m_asciiStarts.push_back(offset);
            for (uint64_t i = 0; i < pixelsPerBand && offset < m_ascii.size(); ++i) {
                // Plain ASCII is one byte a character; only the rest needs decoding.
                if (static_cast<unsigned char>(m_ascii[offset]) < 0x80)
                    ++offset;
                else
                    offset += characterLength(m_ascii.substr(offset));
            }
        }
    }

    void work()
    {
        for (;;) {
            size_t band = 0;
            {
                std::unique_lock lock(m_mutex);
                // A band may use its buffer once the band that used it before is handed over.
                m_bufferFree.wait(lock, [&] {
                    return m_stopping || m_nextBand >= m_bandCount || m_nextBand < m_handedOver + m_slots.size();
                });
                if (m_stopping || m_nextBand >= m_bandCount)
                    return;
                band = m_nextBand++;
            }
            Slot &slot = *m_slots[band % m_slots.size()];
            const size_t endRow = std::min((band + 1) * m_rowsPerBand, m_canvas.height);
            const bool arrived = m_canvas.supply == nullptr || m_canvas.supply->waitForRows(endRow);
            const bool encoded = arrived && encodeBand(band, slot.buffer);
            {
                std::lock_guard lock(m_mutex);
                slot.band = band;
                slot.encoded = encoded;
                slot.sourceFailed = !arrived;
            }
            // Only the thread that runs the page waits for bands.
            m_bandDone.notify_one();
        }
    }

    // False when the band did not fit its buffer, whose sink takes nothing.
    bool encodeBand(size_t band, OutputBuffer &out) const
    {
        assert(band < m_bandCount);
        const size_t firstRow = band * m_rowsPerBand;
        const size_t endRow = std::min(firstRow + m_rowsPerBand, m_canvas.height);
        RowEncoder encoder(m_options, m_ascii);
        const int64_t previous = firstRow == 0
            ? int64_t { -1 }
            : int64_t { encoder.lastWrittenColor(m_canvas.row(firstRow - 1), m_canvas.width, firstRow - 1) };
        const std::string_view asciiRest = m_asciiMode ? m_ascii.substr(m_asciiStarts[band]) : std::string_view();
        encoder.resumeAt(previous, asciiRest, uint64_t { firstRow } * m_canvas.width);
        for (size_t row = firstRow; row < endRow; ++row) {
            if (!encoder.encodeRow(m_canvas.row(row), m_canvas.width, out) || !encoder.endRow(out))
                return false;
        }
        return true;
    }

    void stopWorkers()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_bufferFree.notify_all();
        for (std::thread &worker : m_workers)
            worker.join();
        m_workers.clear();
    }

    const Canvas &m_canvas;
    const PageOptions &m_options;
    std::string_view m_ascii;
    bool m_asciiMode;
    size_t m_rowsPerBand;
    size_t m_bandCount;
    unsigned m_workerCount;
    NoSink m_noSink;
    std::vector<std::unique_ptr<Slot>> m_slots;
    std::vector<size_t> m_asciiStarts;

    std::mutex m_mutex;
    std::condition_variable m_bufferFree; // workers wait here for a buffer to encode into
    std::condition_variable m_bandDone; // the running thread waits here for the next band
    size_t m_nextBand = 0; // the next band a worker takes
    size_t m_handedOver = 0; // bands given to the sink so far
    bool m_stopping = false;
    std::vector<std::thread> m_workers;
};

unsigned workersFor(const RunTuning &tuning)
{
    if (tuning.workers > 0)
        return tuning.workers;
    // One worker already encodes several times as fast as a disk writes; a few more keep up
    // when the machine is busy, and more than that would only take cores and memory from others.
    const unsigned cores = std::thread::hardware_concurrency();
    return cores <= 1 ? 0 : std::min(cores - 1, 3u);
}

size_t rowsPerBandFor(const Canvas &canvas, const PageOptions &options, std::string_view asciiText,
                      const RunTuning &tuning)
{
    if (tuning.rowsPerBand > 0)
        return tuning.rowsPerBand;
    // Small enough that the ring of band buffers stays a few megabytes, large enough that
    // handing bands over costs nothing that shows and the disk gets writes of about a megabyte.
    constexpr size_t BandBytes = size_t { 1 } << 20;
    const size_t rowBytes = canvas.width * RowEncoder(options, asciiText).maxPixelBytes();
    return std::max<size_t>(1, BandBytes / std::max<size_t>(rowBytes, 1));
}

} // namespace

RunResult generatePage(const Canvas &canvas, const PageOptions &options, std::string_view asciiText, PageSink &sink,
                       const RunProgress &progress)
{
    return generatePage(canvas, options, asciiText, sink, progress, RunTuning {});
}

RunResult generatePage(const Canvas &canvas, const PageOptions &options, std::string_view asciiText, PageSink &sink,
                       const RunProgress &progress, const RunTuning &tuning)
{
    if (isEmpty(canvas))
        return RunResult::EmptyCanvas;
    const unsigned workers = workersFor(tuning);
    if (workers == 0 || canvas.pixelCount() < tuning.parallelFrom)
        return generateInOrder(canvas, options, asciiText, sink, progress);

    std::optional<BandedRun> banded;
    try {
        banded.emplace(canvas, options, asciiText, rowsPerBandFor(canvas, options, asciiText, tuning), workers);
    } catch (const std::bad_alloc &) {
        // No room for the band buffers: one pass needs only one.
        return generateInOrder(canvas, options, asciiText, sink, progress);
    }
    if (!banded->startWorkers())
        return generateInOrder(canvas, options, asciiText, sink, progress);
    return banded->run(sink, progress);
}

} // namespace tessik
