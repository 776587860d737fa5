#include "pagesink.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace tessik {

OutputBuffer::OutputBuffer(PageSink &sink, size_t capacity)
    : m_sink(sink)
    , m_storage(std::max<size_t>(capacity, 64))
    , m_cursor(m_storage.data())
    , m_end(m_storage.data() + m_storage.size())
{
}

bool OutputBuffer::flush()
{
    if (m_failed)
        return false;
    const auto used = static_cast<size_t>(m_cursor - m_storage.data());
    if (used > 0 && !m_sink.write(std::string_view(m_storage.data(), used)))
        m_failed = true;
    m_cursor = m_storage.data();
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
