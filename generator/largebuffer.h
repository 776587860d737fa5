#pragma once

#include <cstddef>

namespace tessik {

// Tells the system that a freshly allocated buffer of many megabytes will be filled at once,
// so it may back it with large pages: far fewer page faults for a whole picture or canvas.
// Only a hint; call it before the buffer is first written. Does nothing for small buffers or
// where the system has no such advice.
void adviseLargeBuffer(void *data, size_t bytes);

} // namespace tessik
