// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

namespace tessik {

// Tells the system that a freshly allocated buffer of many megabytes will be filled at once,
// so it may back it with large pages: far fewer page faults for a whole picture, a file's
// bytes or a canvas. Only a hint; call it before the buffer is first written. Does nothing for
// small buffers or where the system has no such advice. Plain C++ on top of the system call,
// so every layer from the decoders up may use it without linking the page generator.
void adviseLargeBuffer(void *data, size_t bytes);

} // namespace tessik
