// SPDX-License-Identifier: MIT
#pragma once

// Decoding in a child process, for the libraries that end the program when one of their own
// allocations or threads fails (libjxl traps, libavif aborts, a std::bad_alloc escapes them):
// no check made beforehand can say how much they will take, so they run where ending is
// harmless.
// - The caller reads the header and checks the size limits first; decodeInChild then maps the
//   picture's pixels (ARGB32) as memory shared with the child, forks, and the child decodes
//   straight into them. Nothing is copied back: the picture is a QImage over that memory.
// - The child is a fork, not a new program: it has the file's bytes and the library already.
//   It only decodes and ends with _exit (no atexit handler, no toolkit teardown), with the
//   default disposition of the stop signals, no core file, standard output going nowhere and
//   standard error too (libjxl traces a damaged file's faults there), but in a sanitizer build,
//   whose reports go there, and it is killed when the thread that started it ends.
// - The child reports through a small shared block: decoded, or the reason it failed (the
//   decoder's own words), or that an allocation failed. A child that ends otherwise (a signal,
//   an exit without a report) is told as a want of memory when memory is short, and as the
//   decoder having stopped on the file otherwise. A fork that fails is a want of memory.

#include "decodingsupport.h"

#include <QString>

#include <functional>

namespace tessik::decoding {

// The child's side: where the pixels go and how the outcome is reported.
class ChildDecoding
{
public:
    ChildDecoding(uchar *pixels, int width, int height, void *report);

    // Width x height ARGB32 pixels (not premultiplied), rows of width * 4 bytes.
    uchar *pixels() const { return m_pixels; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    qsizetype bytesPerLine() const { return qsizetype(m_width) * 4; }

    // Every pixel is written.
    void succeed();
    // Decoding failed: the parent's outcome is `failure`, its kind and reason (cut to 1023
    // bytes of UTF-8).
    void fail(const Failure &failure);
    // One of the library's allocations failed; safe from any of the child's threads.
    void allocationFailed();

private:
    uchar *m_pixels;
    int m_width;
    int m_height;
    void *m_report;
};

struct IsolatedReasons
{
    Failure noMemory; // "there is not enough memory to decode the ... picture (W x H pixels)"
    QString stopped; // "the ... decoder stopped on this file"
};

// Runs `decode` in a child process for a picture of width x height pixels (already within the
// limits), the orientation of the outcome being `orientation`. `libraryNeed` is what the
// library takes beyond the pixels, by the caller's estimate: a child that ended without a
// report was short of memory where twice that (and the threads' room) cannot be had now.
DecodeOutcome decodeInChild(qint64 width, qint64 height, int orientation, qint64 libraryNeed,
                            const IsolatedReasons &reasons, const std::function<void(ChildDecoding &)> &decode);

// decodeInChild for a picture of the kind `kind` ("AVIF", "JPEG XL"), with the kind's reasons;
// refused for want of memory without a child where the library's need and the picture's pixels
// are plainly not there.
DecodeOutcome decodeKindInChild(const char *kind, qint64 width, qint64 height, int orientation, qint64 libraryNeed,
                                const std::function<void(ChildDecoding &)> &decode);

} // namespace tessik::decoding
