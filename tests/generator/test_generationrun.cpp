// SPDX-License-Identifier: MIT
#include "generationrun.h"
#include "pageframe.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace tessik;

namespace {

struct Picture
{
    size_t width;
    std::vector<uint32_t> pixels;

    Canvas canvas() const { return Canvas { width, pixels.size() / width, pixels.data(), width }; }
};

TEST(GenerationRun, SmallPageByteForByte)
{
    PageOptions o;
    o.title = "Logo";
    o.bold = true;
    const Picture picture { 2, { 255, 255, 16711680, 255 } };
    StringSink sink;
    ASSERT_EQ(generatePage(picture.canvas(), o, {}, sink), RunResult::Written);
    EXPECT_PAGE_EQ("<html><head><meta charset=\"utf-8\"><title>Logo</title>"
                   "<style>pre font{line-height:2ch}</style></head>"
                   "<body bgcolor=\"#000000\"><basefont size=\"1\">"
                   "<pre><tt><font size=\"1\"><b><font color=\"#FF0000\">XXXX\r\n"
                   "</font><font color=\"#0000FF\">XX</font><font color=\"#FF0000\">XX\r\n"
                   "</b></font></font></tt></pre></body></html>\r\n",
                   sink.text);
}

TEST(GenerationRun, OnePixelPage)
{
    const PageOptions o;
    const Picture picture { 1, { 0x00FFFFFF } };
    StringSink sink;
    ASSERT_EQ(generatePage(picture.canvas(), o, {}, sink), RunResult::Written);
    EXPECT_PAGE_EQ(HtmlTop(o) + "<font color=\"#FFFFFF\">XX\r\n" + HtmlBottom(o) + "\r\n", sink.text);
    EXPECT_EQ(sink.text.find("<br>"), std::string::npos);
}

TEST(GenerationRun, StrideSkipsPaddingBetweenRows)
{
    // Two visible columns in rows of three values; the third must never be read.
    const std::vector<uint32_t> values = { 255, 255, 0xABCDEF, 16711680, 16711680, 0xABCDEF };
    const Canvas canvas { 2, 2, values.data(), 3 };
    StringSink sink;
    ASSERT_EQ(generatePage(canvas, PageOptions {}, {}, sink), RunResult::Written);
    EXPECT_EQ(sink.text.find("EFCDAB"), std::string::npos);
    EXPECT_NE(sink.text.find("XXXX\r\n</font><font color=\"#0000FF\">XXXX\r\n"), std::string::npos);
}

TEST(GenerationRun, EmptyCanvasWritesNothing)
{
    const std::vector<uint32_t> one = { 0 };
    for (const Canvas &canvas :
         { Canvas { 0, 5, one.data(), 0 }, Canvas { 5, 0, one.data(), 5 }, Canvas { 1, 1, nullptr, 1 } }) {
        StringSink sink;
        EXPECT_EQ(generatePage(canvas, PageOptions {}, {}, sink), RunResult::EmptyCanvas);
        EXPECT_TRUE(sink.text.empty());
    }
}

TEST(GenerationRun, ReportsProgressOncePerRow)
{
    const Picture picture { 3, std::vector<uint32_t>(3 * 4, 0) };
    std::vector<std::pair<uint64_t, uint64_t>> calls;
    StringSink sink;
    const auto result = generatePage(picture.canvas(), PageOptions {}, {}, sink, [&](uint64_t done, uint64_t total) {
        calls.emplace_back(done, total);
        return true;
    });
    ASSERT_EQ(result, RunResult::Written);
    const std::vector<std::pair<uint64_t, uint64_t>> expected = { { 3, 12 }, { 6, 12 }, { 9, 12 }, { 12, 12 } };
    EXPECT_EQ(calls, expected);
}

TEST(GenerationRun, StopsWhenProgressSaysSo)
{
    const Picture picture { 2, std::vector<uint32_t>(2 * 10, 0) };
    StringSink sink;
    int rows = 0;
    const auto result
        = generatePage(picture.canvas(), PageOptions {}, {}, sink, [&](uint64_t, uint64_t) { return ++rows < 3; });
    EXPECT_EQ(result, RunResult::Stopped);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(sink.text.find("</html>"), std::string::npos) << "a stopped run never writes the tail";
}

TEST(GenerationRun, SinkFailureEndsTheRun)
{
    class FailingSink : public PageSink
    {
    public:
        bool write(std::string_view) override
        {
            ++calls;
            return false;
        }
        int calls = 0;
    } sink;
    // Big enough to need several buffers, so a run that ignored the failure would write again.
    const Picture picture { 1000, std::vector<uint32_t>(1000 * 1000) };
    for (size_t i = 0; i < picture.pixels.size(); ++i)
        const_cast<uint32_t &>(picture.pixels[i]) = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFFu;
    EXPECT_EQ(generatePage(picture.canvas(), PageOptions {}, {}, sink), RunResult::SinkFailed);
    EXPECT_EQ(sink.calls, 1);
}

TEST(GenerationRun, StreamsInChunksBoundedByTheBuffer)
{
    // A page far larger than the buffer arrives in several chunks none larger than the buffer.
    class SizeSink : public PageSink
    {
    public:
        bool write(std::string_view bytes) override
        {
            total += bytes.size();
            largest = std::max(largest, bytes.size());
            ++chunks;
            return true;
        }
        size_t total = 0, largest = 0, chunks = 0;
    } sink;
    std::vector<uint32_t> pixels(500 * 400);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint32_t>(i) & 0xFFFFFFu;
    const Canvas canvas { 500, 400, pixels.data(), 500 };
    ASSERT_EQ(generatePage(canvas, PageOptions {}, {}, sink), RunResult::Written);
    EXPECT_GT(sink.total, 500u * 400u * 29u);
    EXPECT_GT(sink.chunks, 3u);
    EXPECT_LE(sink.largest, OutputBuffer::DefaultCapacity);
}

TEST(GenerationRun, WideRowsPastSixteenBitColumns)
{
    // 40000 columns: a 16-bit column counter would wrap.
    std::vector<uint32_t> pixels(40000, 0x00FF00);
    pixels.back() = 0x0000FF;
    const Canvas canvas { pixels.size(), 1, pixels.data(), pixels.size() };
    StringSink sink;
    ASSERT_EQ(generatePage(canvas, PageOptions {}, {}, sink), RunResult::Written);
    const std::string body
        = "<font color=\"#00FF00\">" + std::string(2 * 39999, 'X') + "</font><font color=\"#FF0000\">XX\r\n";
    EXPECT_NE(sink.text.find(body), std::string::npos);
}

// Tunings that force the banded run on small canvases, and the one that never bands.
RunTuning banded(unsigned workers, size_t rowsPerBand)
{
    return RunTuning { workers, rowsPerBand, 0 };
}
const RunTuning InOrder { 1, 0, UINT64_MAX };

TEST(GenerationRun, BandsWriteTheSamePageAsOnePass)
{
    std::mt19937 random(1222);
    // Near colours too, which a colour tolerance merges into runs.
    const uint32_t palette[] = { 0x000000, 0x0000FF, 0xFFFFFF, 0xAB0000FF, 0x123456, 0x0101FE, 0x133457, 0x020202 };
    const int tolerances[] = { 0, 0, 2, 8, 32 };
    const char *fills[] = { "XX", "X", "&&&", "" };
    // Multi-byte characters, and a text that runs out before the pixels do.
    const std::string texts[] = { "ab<\xC3\xA9&\xF0\x9F\x98\x80z\x80", std::string(500, 'q') + "\xE6\x97\xA5" };
    for (int trial = 0; trial < 150; ++trial) {
        const size_t width = 1 + random() % 40;
        const size_t height = 1 + random() % 30;
        std::vector<uint32_t> pixels(width * height);
        // Runs of a colour, so bands start both inside and outside a run.
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = i > 0 && random() % 3 ? pixels[i - 1] : palette[random() % std::size(palette)];
        const Canvas canvas { width, height, pixels.data(), width };
        PageOptions options;
        options.fill = fills[random() % std::size(fills)];
        options.backgroundColor = random() % 2 ? "FFFFFF" : "000000";
        options.colorTolerance = tolerances[random() % std::size(tolerances)];
        options.asciiMode = random() % 2 != 0;
        const std::string &ascii = texts[random() % std::size(texts)];

        const auto run = [&](const RunTuning &tuning, std::vector<uint64_t> &progress) {
            StringSink sink;
            const RunResult result = generatePage(
                canvas, options, ascii, sink,
                [&](uint64_t done, uint64_t) {
                    progress.push_back(done);
                    return true;
                },
                tuning);
            EXPECT_EQ(result, RunResult::Written);
            return sink.text;
        };
        std::vector<uint64_t> onePassProgress, bandedProgress;
        const std::string onePass = run(InOrder, onePassProgress);
        const RunTuning tuning = banded(1 + static_cast<unsigned>(random() % 4), 1 + random() % 5);
        const std::string bands = run(tuning, bandedProgress);
        ASSERT_TRUE(::tessik::test::pageEquals(onePass, bands))
            << "trial " << trial << ": " << width << " x " << height << ", " << tuning.workers << " workers, "
            << tuning.rowsPerBand << " rows a band, tolerance " << options.colorTolerance;
        EXPECT_EQ(bandedProgress, onePassProgress) << "trial " << trial;
    }
}

TEST(GenerationRun, BandedRunStopsAndFailsLikeOnePass)
{
    const Picture picture { 7, std::vector<uint32_t>(7 * 50, 0x00FF00) };
    {
        StringSink sink;
        int rows = 0;
        const auto result = generatePage(
            picture.canvas(), PageOptions {}, {}, sink, [&](uint64_t, uint64_t) { return ++rows < 3; }, banded(3, 2));
        EXPECT_EQ(result, RunResult::Stopped);
        EXPECT_EQ(rows, 3);
        EXPECT_EQ(sink.text.find("</html>"), std::string::npos) << "a stopped run never writes the tail";
    }
    {
        // The sink refuses its third chunk: nothing more is asked of it.
        class FailsThird : public PageSink
        {
        public:
            bool write(std::string_view) override { return ++calls < 3; }
            int calls = 0;
        } sink;
        EXPECT_EQ(generatePage(picture.canvas(), PageOptions {}, {}, sink, {}, banded(3, 2)), RunResult::SinkFailed);
        EXPECT_EQ(sink.calls, 3);
    }
}

// Rows that come one by one from another thread, up to `last`; past that the supply gives up.
class ArrivingRows final : public RowSupply
{
public:
    explicit ArrivingRows(size_t last)
        : m_last(last)
    {
    }
    ~ArrivingRows() override
    {
        if (m_thread.joinable())
            m_thread.join();
    }

    void start(size_t total)
    {
        m_thread = std::thread([this, total] {
            for (size_t row = 1; row <= std::min(total, m_last); ++row) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                std::lock_guard lock(m_mutex);
                m_ready = row;
                m_arrived.notify_all();
            }
            std::lock_guard lock(m_mutex);
            m_finished = true;
            m_arrived.notify_all();
        });
    }

    bool waitForRows(size_t rows) const override
    {
        std::unique_lock lock(m_mutex);
        m_asked = std::max(m_asked, rows);
        m_arrived.wait(lock, [&] { return m_ready >= rows || m_finished; });
        return m_ready >= rows;
    }

    size_t asked() const
    {
        std::lock_guard lock(m_mutex);
        return m_asked;
    }

private:
    size_t m_last;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_arrived;
    size_t m_ready = 0;
    bool m_finished = false;
    mutable size_t m_asked = 0;
    std::thread m_thread;
};

TEST(GenerationRun, RowsStillBeingMadeGiveThePageOfTheFinishedCanvas)
{
    Picture picture { 9, std::vector<uint32_t>(9 * 40) };
    for (size_t i = 0; i < picture.pixels.size(); ++i)
        picture.pixels[i] = static_cast<uint32_t>(i / 5 * 0x010203);
    for (const RunTuning &tuning : { InOrder, banded(3, 4), banded(1, 1) }) {
        StringSink whole;
        ASSERT_EQ(generatePage(picture.canvas(), PageOptions {}, {}, whole, {}, tuning), RunResult::Written);
        ArrivingRows rows(SIZE_MAX);
        Canvas canvas = picture.canvas();
        canvas.supply = &rows;
        rows.start(canvas.height);
        StringSink arriving;
        EXPECT_EQ(generatePage(canvas, PageOptions {}, {}, arriving, {}, tuning), RunResult::Written);
        EXPECT_TRUE(::tessik::test::pageEquals(whole.text, arriving.text)) << tuning.workers << " workers";
    }
}

TEST(GenerationRun, RowsThatNeverComeFailTheRunBeforeTheyAreRead)
{
    // The rows past the tenth hold a colour the page must never show.
    Picture picture { 6, std::vector<uint32_t>(6 * 30, 0x00FF00) };
    std::fill(picture.pixels.begin() + 6 * 10, picture.pixels.end(), 0xEFCDAB);
    for (const RunTuning &tuning : { InOrder, banded(3, 4), banded(2, 1) }) {
        ArrivingRows rows(10);
        Canvas canvas = picture.canvas();
        canvas.supply = &rows;
        rows.start(canvas.height);
        StringSink sink;
        EXPECT_EQ(generatePage(canvas, PageOptions {}, {}, sink, {}, tuning), RunResult::SourceFailed)
            << tuning.workers << " workers";
        EXPECT_EQ(sink.text.find("ABCDEF"), std::string::npos) << "a row that never came was written";
        EXPECT_EQ(sink.text.find("</html>"), std::string::npos) << "a failed run never writes the tail";
        EXPECT_GT(rows.asked(), 10u);
    }
}

} // namespace
