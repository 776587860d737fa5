// SPDX-License-Identifier: MIT
#include "largebuffer.h"

#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace tessik {

void adviseLargeBuffer(void *data, size_t bytes)
{
#ifdef __linux__
    constexpr uintptr_t LargePage = uintptr_t { 2 } << 20;
    if (data == nullptr || bytes < 2 * LargePage)
        return;
    // Only the whole large pages inside the buffer: the advice applies to page-aligned ranges.
    const auto begin = reinterpret_cast<uintptr_t>(data);
    const uintptr_t first = (begin + LargePage - 1) & ~(LargePage - 1);
    const uintptr_t last = (begin + bytes) & ~(LargePage - 1);
    if (last > first)
        ::madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

} // namespace tessik
