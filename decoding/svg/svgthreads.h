// SPDX-License-Identifier: MIT
#pragma once

// The threads that draw a large SVG picture's bands together (svgbands.h): a small fixed pool,
// made the first time a picture needs it and kept for the life of the process, so that a run
// that reads no SVG makes none and a batch of SVG pictures makes them once. More threads than
// this do not help: every thread walks the whole document for each band it draws.

#include <functional>

namespace tessik::decoding::svg {

inline constexpr int maxSvgHelperThreads = 3;

// Runs `job` on the calling thread and on up to `helpers` threads of the pool at once, and
// returns when every one of them has returned. With fewer threads made (the system refused
// more) or the pool busy with another picture, fewer join in; with none, `job` runs once, on
// the calling thread. The number of threads that ran it.
int runOnDrawingThreads(int helpers, const std::function<void()> &job);

} // namespace tessik::decoding::svg
