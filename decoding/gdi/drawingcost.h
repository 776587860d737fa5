// SPDX-License-Identifier: MIT
#pragma once

// What drawing a path costs Qt's raster engine, estimated before it is drawn, in the drawing
// budget's units (engine.h): about 4 ns of one core each, so that the budget is about two
// seconds of drawing. Measured on Qt 6.4's raster engine, aliased, on one core:
//
// - Filling: the scan converter pays for every row each edge crosses, and the more edges a row
//   holds the more each costs (about 60 ns with a few edges, 1.6 us with thousands, where it
//   levels off): a zigzag of 3,000 points over a 1,000-row picture takes five seconds to fill.
// - A cosmetic pen (one device pixel): a fixed cost for each segment and one for each pixel
//   along its longer axis, about 10 ns on a 32-bit RGB device with the plain copy, ten times
//   that when the pixels go through Qt's general span functions (another format, a raster
//   operation), which also hand every few hundred pixels to the thread pool. A clip, even a
//   region of many rectangles, keeps the direct way.
// - A wide pen: Qt's stroker makes an outline (each segment two sides, wider than the segment
//   by the pen, and round joins of points that grow with the width) and fills it, so the rows
//   its sides cross are paid for as a fill's edges are.

#include <QPainterPath>
#include <QPen>
#include <QSize>

#include <utility>
#include <vector>

namespace tessik::decoding::gdi {

class DrawingCost
{
public:
    explicit DrawingCost(QSize out)
        : m_out(out)
    {
    }

    // Filling `path` (device pixels): its edges' rows and the pixels of its visible box.
    double fill(const QPainterPath &path);
    // Outlining `path` with `pen`; `fastPixels` when a cosmetic pen writes its pixels itself
    // (a 32-bit RGB device and the plain copy).
    double stroke(const QPainterPath &path, const QPen &pen, bool fastPixels);

private:
    // Adds an edge over the rows from y0 to y1 (clamped to the output).
    void addEdge(double y0, double y1);
    // The rows of the edges added, each row paid for by how many edges it holds; clears them.
    double takeEdgeRows();
    QPointF clamped(QPointF p) const;

    QSize m_out;
    std::vector<std::pair<double, int>> m_events; // (row, +1 where an edge starts, -1 where it ends)
};

} // namespace tessik::decoding::gdi
