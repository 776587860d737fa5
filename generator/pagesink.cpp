// SPDX-License-Identifier: MIT
#include "pagesink.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

namespace tessik {

// The thread that hands full buffers to the sink, one at a time.
class OutputBuffer::Writer
{
public:
    explicit Writer(PageSink &sink)
        : m_sink(sink)
        , m_thread([this] { run(); })
    {
    }

    ~Writer()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    // Waits until the chunk handed over before is written; false if the sink failed.
    bool waitIdle()
    {
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [this] { return m_chunk.data() == nullptr; });
        return !m_failed;
    }

    // Hands over a chunk; its bytes must stay untouched until waitIdle() returns.
    void hand(std::string_view chunk)
    {
        {
            std::lock_guard lock(m_mutex);
            m_chunk = chunk;
        }
        m_wake.notify_one();
    }

private:
    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_chunk.data() != nullptr || m_stopping; });
            if (m_chunk.data() == nullptr)
                return;
            const std::string_view chunk = m_chunk;
            const bool skip = m_failed;
            lock.unlock();
            const bool ok = skip || m_sink.write(chunk);
            lock.lock();
            m_failed = m_failed || !ok;
            m_chunk = {};
            m_idle.notify_all();
        }
    }

    PageSink &m_sink;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::string_view m_chunk; // the chunk being written; no data while idle
    bool m_failed = false;
    bool m_stopping = false;
    std::thread m_thread; // last: starts once the members above exist
};

OutputBuffer::OutputBuffer(PageSink &sink, size_t capacity, Writing writing)
    : m_sink(sink)
{
    m_capacity = std::max<size_t>(capacity, 64);
    m_storage[0].reset(new char[m_capacity]);
    if (writing == Writing::Background) {
        try {
            m_writer = std::make_unique<Writer>(sink);
            m_storage[1].reset(new char[m_capacity]);
        } catch (const std::system_error &) {
            // No thread to be had: the page is written inline, just as well, only slower.
            m_writer.reset();
        }
    }
    useStorage(0);
}

OutputBuffer::~OutputBuffer() = default;

void OutputBuffer::useStorage(int index)
{
    m_active = index;
    m_cursor = m_storage[index].get();
    m_end = m_cursor + m_capacity;
}

bool OutputBuffer::flush()
{
    if (m_failed)
        return false;
    char *const begin = m_storage[m_active].get();
    const auto used = static_cast<size_t>(m_cursor - begin);
    if (used == 0)
        return true;
    if (!m_writer) {
        m_failed = !m_sink.write(std::string_view(begin, used));
        m_cursor = begin;
        return !m_failed;
    }
    if (!m_writer->waitIdle()) {
        m_failed = true;
        return false;
    }
    m_writer->hand(std::string_view(begin, used));
    useStorage(1 - m_active);
    return true;
}

bool OutputBuffer::finish()
{
    if (!flush())
        return false;
    if (m_writer && !m_writer->waitIdle())
        m_failed = true;
    return !m_failed;
}

bool OutputBuffer::append(std::string_view text)
{
    while (!text.empty()) {
        if (m_cursor == m_end && !flush())
            return false;
        const size_t room = static_cast<size_t>(m_end - m_cursor);
        // Split only between characters, so every chunk the sink sees ends on a boundary.
        size_t take = std::min(room, text.size());
        if (take < text.size()) {
            while (take > 0 && (static_cast<unsigned char>(text[take]) & 0xC0) == 0x80)
                --take;
            if (take == 0) {
                if (!flush())
                    return false;
                continue;
            }
        }
        std::memcpy(m_cursor, text.data(), take);
        m_cursor += take;
        text.remove_prefix(take);
    }
    return !m_failed;
}

} // namespace tessik
