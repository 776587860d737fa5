// SPDX-License-Identifier: MIT
#pragma once

// Qt's raster engine splits large fills and image drawing over the threads of the global
// thread pool and waits for them. When the pool cannot create a thread (an address-space
// limit, too many threads), the part given to it is never drawn and the wait never ends. So
// before the first drawing the pool's threads are made, as many as can be, while the pool
// still can; they are kept for the life of the process, and the pool never makes another.

namespace tessik::platform::wmf {

// Makes the pool's threads once per process (later calls return the first answer at once).
// False when not even one thread could be made: drawing must not start.
bool prepareDrawingThreads();

} // namespace tessik::platform::wmf
