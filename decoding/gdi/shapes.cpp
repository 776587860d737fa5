// SPDX-License-Identifier: MIT
// Lines and shapes: pens, brushes, the binary raster operations, paths, arcs and polygons.

#include "bitmaps.h"
#include "engine.h"
#include "rasterops.h"

#include <QPolygonF>

#include <new>

namespace tessik::decoding::gdi {

// Sets the composition for pen and brush output (R2_NOP never gets here: it draws nothing).
void Engine::applyRop2()
{
    m_painter->setCompositionMode(rop2Mode(m_dc.rop2));
}

QPen Engine::qpen() const
{
    const PenObject &p = m_dc.pen;
    const int style = p.style & pen::styleMask;
    if (style == pen::null)
        return QPen(Qt::NoPen);
    double width = p.width == 0 ? 1.0 : std::abs(p.width * m_sx);
    const double diagonal = std::hypot(double(m_out.width()), double(m_out.height()));
    width = std::clamp(width, 1.0, std::max(2.0 * diagonal, 1.0));
    QPen q(QColor(p.color), width < 1.5 ? 0.0 : width);
    switch (p.style & pen::capMask) {
    case pen::capSquare:
        q.setCapStyle(Qt::SquareCap);
        break;
    case pen::capFlat:
        q.setCapStyle(Qt::FlatCap);
        break;
    default:
        q.setCapStyle(Qt::RoundCap);
        break;
    }
    switch (p.style & pen::joinMask) {
    case pen::joinBevel:
        q.setJoinStyle(Qt::BevelJoin);
        break;
    case pen::joinMiter:
        q.setJoinStyle(Qt::MiterJoin);
        q.setMiterLimit(10);
        break;
    default:
        q.setJoinStyle(Qt::RoundJoin);
        break;
    }
    // Dashes exist only for pens one device pixel wide; wider ones are solid.
    if (width < 1.5) {
        switch (style) {
        case pen::dash:
            q.setDashPattern({ 18, 6 });
            break;
        case pen::dot:
        case pen::alternate:
            q.setDashPattern({ 3, 3 });
            break;
        case pen::dashDot:
            q.setDashPattern({ 9, 6, 3, 6 });
            break;
        case pen::dashDotDot:
            q.setDashPattern({ 9, 3, 3, 3, 3, 3 });
            break;
        default:
            break;
        }
        q.setCapStyle(Qt::FlatCap);
    }
    return q;
}

QBrush Engine::qbrush(const BrushObject &b)
{
    switch (b.style) {
    case brush::null:
        return QBrush(Qt::NoBrush);
    case brush::hatched:
        switch (b.hatch) {
        case hatch::solidColor:
        case hatch::ditheredColor:
            return QBrush(QColor(b.color));
        case hatch::solidTextColor:
        case hatch::ditheredTextColor:
            return QBrush(QColor(m_dc.textColor));
        case hatch::solidBkColor:
        case hatch::ditheredBkColor:
            return QBrush(QColor(m_dc.bkColor));
        default:
            return QBrush(hatchTile(b.hatch, b.color, m_dc.bkMode == bkOpaque, m_dc.bkColor));
        }
    case brush::pattern:
    case brush::dibPattern:
    case brush::dibPatternPt:
        if (!b.pattern.isNull()) {
            if (b.monoPattern) {
                // The 1 bits take the background colour and the 0 bits the text colour of the
                // moment; the converted tile is kept while the colours stay.
                MonoTile &cached = m_monoTile;
                if (cached.tile.isNull() || cached.key != b.pattern.cacheKey() || cached.text != m_dc.textColor
                    || cached.background != m_dc.bkColor) {
                    spend(double(b.pattern.width()) * b.pattern.height());
                    QImage tile = b.pattern.copy();
                    if (tile.isNull())
                        throw std::bad_alloc();
                    for (int y = 0; y < tile.height(); ++y) {
                        auto *row = reinterpret_cast<QRgb *>(tile.scanLine(y));
                        for (int x = 0; x < tile.width(); ++x)
                            row[x] = qRed(row[x]) ? m_dc.bkColor : m_dc.textColor;
                    }
                    cached = { b.pattern.cacheKey(), m_dc.textColor, m_dc.bkColor, std::move(tile) };
                }
                return QBrush(cached.tile);
            }
            return QBrush(b.pattern);
        }
        return QBrush(QColor(b.color));
    default:
        return QBrush(QColor(b.color));
    }
}

// Fills (with the brush) and outlines (with the pen) a device-space path, with the current
// ROP2, clip and budget. Box shapes with an inside-frame pen keep their stroke inside the box.
void Engine::drawPath(const QPainterPath &path, bool fill, bool boxShape, bool gdiBox)
{
    const QRectF box = path.controlPointRect();
    if (measuring()) {
        if (m_dc.rop2 != rop2::nop)
            addBounds(box);
        return;
    }
    if (m_dc.rop2 == rop2::nop)
        return;
    const QPen pen = qpen();
    // An inside-frame pen keeps the outline of a box shape inside the box.
    QPainterPath shrunk;
    if (boxShape && (m_dc.pen.style & pen::styleMask) == pen::insideFrame && pen.widthF() > 1
        && box.width() > pen.widthF() && box.height() > pen.widthF()) {
        const QRectF inner = box.adjusted(pen.widthF() / 2, pen.widthF() / 2, -pen.widthF() / 2, -pen.widthF() / 2);
        shrunk = QTransform()
                     .translate(inner.left(), inner.top())
                     .scale(inner.width() / box.width(), inner.height() / box.height())
                     .translate(-box.left(), -box.top())
                     .map(path);
    }
    const QPainterPath &shape = shrunk.isEmpty() ? path : shrunk;
    const QBrush brush = fill ? qbrush(m_dc.brush) : QBrush(Qt::NoBrush);
    // Paid for before it is drawn, as the painter sees it (under a world transform's turn).
    const QPainterPath seen = m_deviceTransform.isIdentity() ? shape : m_deviceTransform.map(shape);
    double work = brush.style() != Qt::NoBrush ? m_cost.fill(seen) : 0;
    if (pen.style() != Qt::NoPen) {
        const bool direct = m_directPixels && m_dc.rop2 == rop2::copyPen;
        const double outline = m_cost.stroke(seen, pen, direct);
        // In the opaque background mode the gaps are drawn first, under the dashes.
        work += pen.style() == Qt::CustomDashLine && m_dc.bkMode == bkOpaque ? 2 * outline : outline;
    }
    if (!spendOnShape(work + 1))
        return;
    applyClip();
    applyRop2();
    if (brush.style() != Qt::NoBrush) {
        m_painter->setPen(Qt::NoPen);
        m_painter->setBrush(brush);
        // A box through pixel centres is filled a hair up and to the left, so the centres on
        // its left and top edges are inside and those on its right and bottom edges outside.
        m_painter->drawPath(gdiBox ? shape.translated(-1.0 / 16, -1.0 / 16) : shape);
    }
    if (pen.style() != Qt::NoPen) {
        // In the opaque background mode the gaps of a dashed line take the background colour.
        if (pen.style() == Qt::CustomDashLine && m_dc.bkMode == bkOpaque) {
            QPen under = pen;
            under.setStyle(Qt::SolidLine);
            under.setColor(QColor(m_dc.bkColor));
            m_painter->setPen(under);
            m_painter->setBrush(Qt::NoBrush);
            m_painter->drawPath(shape);
        }
        m_painter->setPen(pen);
        m_painter->setBrush(Qt::NoBrush);
        m_painter->drawPath(shape);
    }
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void Engine::fillDevice(const QPainterPath &path, const QBrush &brush, QPainter::CompositionMode mode)
{
    const QRectF box = path.controlPointRect();
    if (measuring()) {
        addBounds(box);
        return;
    }
    const QRectF visible = QRectF(QPointF(0, 0), QSizeF(m_out)).intersected(box);
    if (!spend(visible.width() * visible.height() + 1))
        return;
    applyClip();
    m_painter->setCompositionMode(mode);
    m_painter->fillPath(path, brush);
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

bool Engine::lineTo(int x, int y)
{
    QPainterPath path(map(m_dc.cp.x(), m_dc.cp.y()));
    path.lineTo(map(x, y));
    m_dc.cp = QPoint(x, y);
    if (!countPoints(2))
        return false;
    drawPath(path, false, false);
    return true;
}

// In the compatible graphics mode GDI leaves out the right and bottom edge of a box: its
// outline runs through the centres of the first and last pixels inside the box, and without a
// pen the filled area ends a pixel before those edges. A path through the pixel centres gives
// both (Qt's aliased stroke cannot round such a line to a neighbouring pixel, and its fill
// is nudged to take the centres on its near edges only). The drawn bounds of measuring keep
// the whole box.
QRectF Engine::boxShape(int left, int top, int right, int bottom) const
{
    QRectF r = mapRect(left, top, right, bottom);
    if (!measuring()) {
        r.setRight(std::max(r.left(), r.right() - 1));
        r.setBottom(std::max(r.top(), r.bottom() - 1));
        r.translate(0.5, 0.5);
    }
    return r;
}

bool Engine::rectangle(int left, int top, int right, int bottom)
{
    QPainterPath path;
    path.addRect(boxShape(left, top, right, bottom));
    if (!countPoints(4))
        return false;
    drawPath(path, true, true, true);
    return true;
}

bool Engine::ellipse(int left, int top, int right, int bottom)
{
    QPainterPath path;
    path.addEllipse(boxShape(left, top, right, bottom));
    if (!countPoints(4))
        return false;
    drawPath(path, true, true, true);
    return true;
}

bool Engine::roundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight)
{
    const QRectF r = boxShape(left, top, right, bottom);
    const double rw = std::min(std::abs(cornerWidth * m_sx) / 2, r.width() / 2);
    const double rh = std::min(std::abs(cornerHeight * m_sy) / 2, r.height() / 2);
    QPainterPath path;
    path.addRoundedRect(r, rw, rh);
    if (!countPoints(4))
        return false;
    drawPath(path, true, true, true);
    return true;
}

// The box and the two radial points are mapped to device space first; GDI draws
// counter-clockwise in device space whatever the mapping's flips.
bool Engine::arc(ArcKind kind, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd)
{
    if (!countPoints(4))
        return false;
    const QPointF end = map(xEnd, yEnd);
    const QPointF start = map(xStart, yStart);
    const QRectF box = mapRect(left, top, right, bottom);
    if (box.width() <= 0 || box.height() <= 0)
        return true;
    const QPointF c = box.center();
    const double rx = box.width() / 2, ry = box.height() / 2;
    const auto angle
        = [&](QPointF pt) { return std::atan2(-(pt.y() - c.y()) / ry, (pt.x() - c.x()) / rx) * 180.0 / M_PI; };
    const double a0 = angle(start);
    double sweep = angle(end) - a0;
    while (sweep <= 0)
        sweep += 360;
    while (sweep > 360)
        sweep -= 360;
    if (std::abs(sweep - 360) < 1e-9 || std::abs(sweep) < 1e-9)
        sweep = 360;
    QPainterPath path;
    if (kind == ArcKind::Pie) {
        path.moveTo(c);
        path.arcTo(box, a0, sweep);
        path.closeSubpath();
    } else {
        path.arcMoveTo(box, a0);
        path.arcTo(box, a0, sweep);
        if (kind == ArcKind::Chord)
            path.closeSubpath();
    }
    drawPath(path, kind != ArcKind::Arc, true);
    return true;
}

bool Engine::polygon(const std::vector<QPoint> &points, bool closed)
{
    if (!countPoints(qint64(points.size())))
        return false;
    if (points.size() < 2)
        return true;
    QPolygonF polygon;
    polygon.reserve(qsizetype(points.size()));
    for (const QPoint &p : points)
        polygon << map(p.x(), p.y());
    QPainterPath path;
    path.setFillRule(m_dc.fillMode == fillWinding ? Qt::WindingFill : Qt::OddEvenFill);
    path.addPolygon(polygon);
    if (closed)
        path.closeSubpath();
    drawPath(path, closed, false);
    return true;
}

bool Engine::polyPolygon(const std::vector<int> &counts, const std::vector<QPoint> &points)
{
    if (!countPoints(qint64(points.size())))
        return false;
    QPainterPath path;
    path.setFillRule(m_dc.fillMode == fillWinding ? Qt::WindingFill : Qt::OddEvenFill);
    size_t next = 0;
    for (const int n : counts) {
        QPolygonF polygon;
        polygon.reserve(n + 1);
        for (int k = 0; k < n && next < points.size(); ++k, ++next)
            polygon << map(points[next].x(), points[next].y());
        if (n >= 2) {
            path.addPolygon(polygon);
            path.closeSubpath();
        }
    }
    drawPath(path, true, false);
    return true;
}

// One logical unit, at least one device pixel, so pixels stay visible when enlarged.
void Engine::setPixel(int x, int y, QRgb color)
{
    const QPointF a = map(x, y);
    const QPointF b = map(x + 1, y + 1);
    QRectF r = QRectF(a, b).normalized();
    if (r.width() < 1)
        r.setWidth(1);
    if (r.height() < 1)
        r.setHeight(1);
    QPainterPath path;
    path.addRect(r);
    fillDevice(path, QBrush(QColor(color)), QPainter::CompositionMode_SourceOver);
}

} // namespace tessik::decoding::gdi
