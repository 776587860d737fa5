// SPDX-License-Identifier: MIT
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tessik {

// Where the page's bytes go. The generator hands over the page in chunks, in order; every
// chunk ends on a character boundary, so a sink may re-encode chunks one by one.
class PageSink
{
public:
    virtual ~PageSink() = default;

    // Takes the next chunk of the page; returns false when it cannot, which ends the run.
    virtual bool write(std::string_view bytes) = 0;
};

// A sink that keeps the whole page in memory, for tests and small pages.
class StringSink final : public PageSink
{
public:
    bool write(std::string_view bytes) override
    {
        text.append(bytes);
        return true;
    }

    std::string text;
};

// A sink that keeps nothing and counts the bytes it is given: the size of the page a run
// would write, without writing it.
class CountingSink final : public PageSink
{
public:
    bool write(std::string_view bytes) override
    {
        count += bytes.size();
        return true;
    }

    uint64_t count = 0;
};

// Page bytes written straight into a fixed buffer, handed to the sink whenever it fills up.
// The buffer never grows, so memory stays the same however large the page.
//
// With background writing the sink is called from a thread of the buffer's own while the
// caller fills a second buffer: the sink gets the same chunks in the same order, and its
// write() calls never overlap. finish() (or the destructor) waits for the last one.
class OutputBuffer
{
public:
    enum class Writing { Inline, Background };

    explicit OutputBuffer(PageSink &sink, size_t capacity = DefaultCapacity, Writing writing = Writing::Inline);
    ~OutputBuffer();

    OutputBuffer(const OutputBuffer &) = delete;
    OutputBuffer &operator=(const OutputBuffer &) = delete;

    // Makes room for `bytes` more bytes, handing the buffer to the sink when needed.
    // `bytes` must not exceed the capacity. Returns false once the sink has failed.
    bool reserve(size_t bytes)
    {
        if (static_cast<size_t>(m_end - m_cursor) >= bytes)
            return !m_failed;
        return flush() && static_cast<size_t>(m_end - m_cursor) >= bytes;
    }

    // Appends text of any length, in pieces when it is longer than the buffer.
    bool append(std::string_view text);

    // Hands everything buffered so far to the sink. False once the sink has failed.
    bool flush();

    // Hands everything over and waits until the sink has taken it. False if it failed.
    bool finish();

    // The write position: callers that reserved n bytes may write up to n bytes here and
    // then advance it with commit().
    char *cursor() { return m_cursor; }
    size_t room() const { return static_cast<size_t>(m_end - m_cursor); }
    void commit(char *newCursor)
    {
        assert(newCursor >= m_cursor && newCursor <= m_end);
        m_cursor = newCursor;
    }

    // What is buffered and not yet handed to the sink, and a way to drop it.
    std::string_view buffered() const
    {
        const char *begin = m_storage[m_active].get();
        return { begin, static_cast<size_t>(m_cursor - begin) };
    }
    void dropBuffered() { m_cursor = m_storage[m_active].get(); }

    static constexpr size_t DefaultCapacity = size_t { 1 } << 20;

private:
    class Writer;

    void useStorage(int index);

    PageSink &m_sink;
    size_t m_capacity;
    std::unique_ptr<char[]> m_storage[2]; // not cleared: only what is written is handed over
    int m_active = 0;
    char *m_cursor = nullptr;
    char *m_end = nullptr;
    bool m_failed = false;
    std::unique_ptr<Writer> m_writer; // null when writing inline
};

} // namespace tessik
