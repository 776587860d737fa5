// SPDX-License-Identifier: MIT
#include "drawingcost.h"

#include <algorithm>
#include <cmath>

namespace tessik::decoding::gdi {

namespace {

// Every figure: the path's elements, converted and clipped one by one.
constexpr double elementCost = 64;
// A row an edge crosses: a base and a part growing with the edges the row holds, up to a cap
// (60 ns + 1.5 ns an edge in the row, levelling off near 2.3 us).
constexpr double edgeRowBase = 15;
constexpr double edgeRowPerEdge = 0.375;
constexpr double edgesLevelOff = 1500;
// A cosmetic pen: each segment (clipped, set up: about 200 ns), and each pixel along its longer
// axis (10 to 17 ns written directly, 100 ns through the span functions).
constexpr double cosmeticSegmentCost = 50;
constexpr double cosmeticFastPixelCost = 4;
constexpr double cosmeticSpanPixelCost = 25;
// A wide pen: each segment's outline (about 1 us), and a round join or cap's points, which grow
// with the width (about 40 ns a pixel of width).
constexpr double wideSegmentCost = 250;
constexpr double roundJoinCostPerWidth = 10;

} // namespace

QPointF DrawingCost::clamped(QPointF p) const
{
    return { std::clamp(p.x(), -1.0, m_out.width() + 1.0), std::clamp(p.y(), -1.0, m_out.height() + 1.0) };
}

void DrawingCost::addEdge(double y0, double y1)
{
    const double top = std::clamp(std::min(y0, y1), 0.0, double(m_out.height()));
    const double bottom = std::clamp(std::max(y0, y1), 0.0, double(m_out.height()));
    if (bottom <= top)
        return;
    m_events.emplace_back(top, 1);
    m_events.emplace_back(bottom, -1);
}

double DrawingCost::takeEdgeRows()
{
    std::sort(m_events.begin(), m_events.end());
    double cost = 0;
    double active = 0;
    double from = 0;
    for (const auto &[row, change] : m_events) {
        if (active > 0)
            cost += active * (row - from) * (edgeRowBase + edgeRowPerEdge * std::min(active, edgesLevelOff));
        active += change;
        from = row;
    }
    m_events.clear();
    return cost;
}

double DrawingCost::fill(const QPainterPath &path)
{
    const int n = path.elementCount();
    for (int i = 1; i < n; ++i) {
        const QPainterPath::Element &e = path.elementAt(i);
        if (!e.isMoveTo())
            addEdge(path.elementAt(i - 1).y, e.y);
    }
    // A figure left open is closed by the fill.
    int start = 0;
    for (int i = 1; i <= n; ++i) {
        if (i == n || path.elementAt(i).isMoveTo()) {
            addEdge(path.elementAt(i - 1).y, path.elementAt(start).y);
            start = i;
        }
    }
    const QRectF visible = QRectF(QPointF(0, 0), QSizeF(m_out)).intersected(path.controlPointRect());
    return elementCost * n + takeEdgeRows() + std::max(0.0, visible.width() * visible.height());
}

double DrawingCost::stroke(const QPainterPath &path, const QPen &pen, bool fastPixels)
{
    if (pen.style() == Qt::NoPen)
        return 0;
    const int n = path.elementCount();
    const bool cosmetic = pen.isCosmetic() || pen.widthF() <= 1;
    const double width = cosmetic ? 1.0 : pen.widthF();
    const bool round = pen.joinStyle() == Qt::RoundJoin || pen.capStyle() == Qt::RoundCap;
    const double pixelCost = fastPixels ? cosmeticFastPixelCost : cosmeticSpanPixelCost;
    double cost = elementCost * n;
    double area = 0;
    for (int i = 1; i < n; ++i) {
        const QPainterPath::Element &e = path.elementAt(i);
        if (e.isMoveTo())
            continue;
        const QPointF a = clamped(QPointF(path.elementAt(i - 1).x, path.elementAt(i - 1).y));
        const QPointF b = clamped(QPointF(e.x, e.y));
        const double along = std::max(std::abs(b.x() - a.x()), std::abs(b.y() - a.y()));
        if (cosmetic) {
            cost += cosmeticSegmentCost + pixelCost * along;
            continue;
        }
        cost += wideSegmentCost + (round ? roundJoinCostPerWidth * width : 0);
        const double top = std::min(a.y(), b.y()) - width / 2, bottom = std::max(a.y(), b.y()) + width / 2;
        addEdge(top, bottom);
        addEdge(top, bottom);
        area += std::min((along + width) * width, double(m_out.width()) * m_out.height());
    }
    if (!cosmetic)
        cost += takeEdgeRows() + area;
    return cost;
}

} // namespace tessik::decoding::gdi
