// SPDX-License-Identifier: MIT
#pragma once

// The threads Qt's raster engine draws with. It hands the spans of every large fill and the
// rows of every large image conversion to the global thread pool and waits for them, whatever
// the size of the canvas; spread over many threads that only costs (measured with
// bench/bench_metafile_threads: one thread for each drawing under way draws as fast as all the
// cores, up to canvases of 10 megapixels). So the pool gets one thread for each picture being
// drawn at once, made when a drawing first needs it and kept for the life of the process.
//
// They are made before the drawing, while making them can still fail safely: a pool that
// cannot make a thread it was given work for never draws that part, and the wait for it never
// ends (an address-space limit, too many threads). So while anything is drawn the pool makes no
// other thread; when nothing is, its limit is what it was, for the rest of its work.

namespace tessik::decoding {

// Held while a picture is drawn with QPainter on the calling thread. The pool then has a
// thread for every drawing under way (up to one a core), this one included.
class DrawingThreads
{
public:
    DrawingThreads();
    ~DrawingThreads();
    DrawingThreads(const DrawingThreads &) = delete;
    DrawingThreads &operator=(const DrawingThreads &) = delete;

    // False when the pool has no thread and none could be made: drawing must not start.
    bool ready() const { return m_ready; }

    // How many threads the pool has made for drawing so far (for tests and benchmarks).
    static int made();

private:
    bool m_ready = false;
};

} // namespace tessik::decoding
