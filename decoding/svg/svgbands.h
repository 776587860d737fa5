// SPDX-License-Identifier: MIT
#pragma once

// Drawing an SVG document with librsvg (svgrenderer.h) within a budget. librsvg draws a
// document whole, with no budget and no way to stop it, so the page is drawn in horizontal
// bands (and, past cairo's width limit, columns), top to bottom, each a librsvg drawing of the
// whole document clipped to the band. Between bands the stop flag and the clock are looked at,
// and a band is not begun that would end past the budget, its time foreseen from the bands
// drawn before it: what does not depend on a band's height (the page-sized layers of filters
// and groups, as svgfilters.h foresees them) once, the rest at the slowest rate a row has
// taken. So a document that asks for more time than its budget is drawn down to where the
// time ran out. A band once begun is finished (librsvg cannot be stopped), so the first band,
// which nothing foresees, and a band whose rows cost more than those before it can still pass
// the budget. A large page's bands are shared by a few threads (svgthreads.h), each with its
// own handle; fewer threads join when the address space cannot hold all their handles
// (svgmemory.h).

#include "drawreport.h"

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QtGlobal>

#include <chrono>

namespace tessik::decoding::svg {

class RsvgDocument;

// Pages of this many pixels or more that draw no layers (filters, masks, clip paths, opacity)
// are drawn in bands of about a megapixel shared among threads; others by the calling thread
// alone, in two bands (loading a handle for another thread, the walk through the document each
// band repeats and librsvg's page-sized layers cost more there than a second thread saves).
inline constexpr qint64 svgThreadedPixels = qint64(4) << 20;

// Two seconds of drawing, or more for a large page (60 ns a pixel): a 256-pixel icon with a
// shadow and a mask takes about 1.6 s at 999 %, in its two bands.
std::chrono::milliseconds svgDrawingBudget(QSize size);

// Where the bands are drawn: 32-bit pixels (Qt's RGB32 when `opaque`, else premultiplied
// ARGB32) of `size`, rows `stride` bytes apart.
struct BandTarget
{
    uchar *pixels = nullptr;
    qsizetype stride = 0;
    QSize size;
    bool opaque = true;
};

struct BandOutcome
{
    bool overBudget = false;
    bool outOfMemory = false;
    QString failure; // what librsvg gave up on, when it did
    int threads = 0; // threads that drew
};

// Draws `document` (the pre-pass's output, natural size `natural`) stretched over the target.
// `first`, when given, is a handle on the same document for the calling thread; helpers load
// their own. `helpers`: threads besides the caller that may join, -1 to choose by the page's
// size as above. `fixedPerBand`: what each band is foreseen to cost whatever its height (the
// filters' and groups' layers).
BandOutcome drawInBands(const QByteArray &document, QSize natural, const BandTarget &target, const DrawStop *stop,
                        std::chrono::nanoseconds budget, const RsvgDocument *first, int helpers = -1,
                        std::chrono::nanoseconds fixedPerBand = {});

} // namespace tessik::decoding::svg
