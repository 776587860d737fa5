// SPDX-License-Identifier: MIT
// The few drawing calls enhanced metafiles (EMF) have and Windows metafiles lack: the world
// transform, paths (with Bezier curves) drawn and clipped to, clipping to regions in the
// reference device's pixels, and alpha blending. The EMF player (emf/) calls them.

#include "engine.h"

#include <QPolygonF>

namespace tessik::decoding::gdi {

namespace {

// Whether a device-space transform is one the painter can draw with: finite, and neither
// enlarging nor squashing much, nor stretching one way far more than the other. Qt's text under
// a transform far outside these bounds asks its glyph cache for absurd glyphs (and crashes).
bool drawable(const QTransform &t)
{
    double largest = 0;
    for (const double v : { t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy() }) {
        if (!std::isfinite(v))
            return false;
    }
    for (const double v : { t.m11(), t.m12(), t.m21(), t.m22() })
        largest = std::max(largest, std::abs(v));
    const double det = std::abs(t.determinant());
    return largest <= 64 && det >= 1.0 / 4096 && largest * largest / det <= 64;
}

} // namespace

void Engine::setWorldTransform(const QTransform &world)
{
    m_dc.world = world;
    updateMapping();
}

// Called at the end of updateMapping, with m_sx ... m_ty mapping page units to the output.
void Engine::applyWorldTransform()
{
    const QTransform &w = m_dc.world;
    QTransform device;
    if (!w.isIdentity()) {
        if (w.m12() == 0 && w.m21() == 0) {
            // Scaling and moving: world units map onto the output as page units do.
            m_tx += m_sx * w.dx();
            m_ty += m_sy * w.dy();
            m_sx *= w.m11();
            m_sy *= w.m22();
        } else if (m_sx != 0 && m_sy != 0) {
            // The engine maps p to S p + t; the true place is S (A p + w) + t. The painter
            // takes the one to the other: q -> S A S^-1 (q - t) + S w + t.
            const QTransform linear(w.m11(), w.m12(), w.m21(), w.m22(), 0, 0);
            device = QTransform::fromTranslate(-m_tx, -m_ty) * QTransform::fromScale(1 / m_sx, 1 / m_sy) * linear
                * QTransform::fromScale(m_sx, m_sy)
                * QTransform::fromTranslate(m_sx * w.dx() + m_tx, m_sy * w.dy() + m_ty);
            if (!drawable(device)) {
                // Beyond what can be drawn turned: only its move is kept.
                device = QTransform();
                m_tx += m_sx * w.dx();
                m_ty += m_sy * w.dy();
            }
        }
    }
    if (device != m_deviceTransform) {
        m_deviceTransform = device;
        if (m_painter)
            m_painter->setTransform(device);
    }
}

QPainterPath Engine::mapPath(const QPainterPath &path) const
{
    QPainterPath mapped;
    mapped.setFillRule(m_dc.fillMode == fillWinding ? Qt::WindingFill : Qt::OddEvenFill);
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const QPointF p = map(e.x, e.y);
        if (e.isMoveTo()) {
            mapped.moveTo(p);
        } else if (e.isLineTo()) {
            mapped.lineTo(p);
        } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
            const QPainterPath::Element c2 = path.elementAt(i + 1);
            const QPainterPath::Element end = path.elementAt(i + 2);
            mapped.cubicTo(p, map(c2.x, c2.y), map(end.x, end.y));
            i += 2;
        }
    }
    return mapped;
}

bool Engine::drawLogicalPath(const QPainterPath &path, bool fill, bool stroke)
{
    if (!countPoints(path.elementCount()))
        return false;
    const QPainterPath mapped = mapPath(path);
    if (stroke) {
        drawPath(mapped, fill, false);
    } else {
        const PenObject pen = m_dc.pen;
        m_dc.pen.style = pen::null;
        drawPath(mapped, fill, false);
        m_dc.pen = pen;
    }
    return !stopped();
}

void Engine::combineClip(const QRegion &region, int mode)
{
    const QRegion whole(QRect(QPoint(0, 0), m_out));
    const QRegion base = m_dc.clipped ? m_dc.clip : whole;
    switch (mode) {
    case 1: // RGN_AND
        m_dc.clip = base.intersected(region);
        break;
    case 2: // RGN_OR
        m_dc.clip = base.united(region);
        break;
    case 3: // RGN_XOR
        m_dc.clip = base.xored(region);
        break;
    case 4: // RGN_DIFF
        m_dc.clip = base.subtracted(region);
        break;
    case 5: // RGN_COPY
        m_dc.clip = region;
        break;
    default:
        return skip();
    }
    if (m_dc.clip.rectCount() > maxClipRects)
        m_dc.clip = QRegion(m_dc.clip.boundingRect());
    m_dc.clipped = true;
    m_dc.clipOnReferencePixels = false;
    m_clipDirty = true;
}

void Engine::clipToLogicalPath(const QPainterPath &path, int mode)
{
    if (measuring() || mode < 1 || mode > 5)
        return skip();
    if (!countPoints(path.elementCount()))
        return;
    const QPainterPath mapped = m_deviceTransform.map(mapPath(path));
    if (!spend(double(mapped.elementCount()) * 64 + 1))
        return;
    // Each figure is cut to the output first: Qt makes regions of polygons in integers, and one
    // reaching far outside the output would make it work (and fail) at sizes nobody sees.
    const QPolygonF output(QRectF(-2, -2, m_out.width() + 4, m_out.height() + 4));
    QRegion region;
    for (const QPolygonF &figure : mapped.toFillPolygons()) {
        const QPolygonF inside
            = output.boundingRect().contains(figure.boundingRect()) ? figure : figure.intersected(output);
        if (inside.size() >= 3)
            region += QRegion(inside.toPolygon(), mapped.fillRule());
    }
    combineClip(region, mode);
}

void Engine::clipToReferenceRegion(const QRegion &region, int mode)
{
    if (measuring())
        return;
    if (region.isEmpty() && mode == 5) {
        m_dc.clipped = false;
        m_dc.clip = QRegion();
        m_clipDirty = true;
        return;
    }
    QRegion output;
    int count = 0;
    for (const QRect &r : region) {
        const QRectF mapped(QPointF((r.left() - m_frame.left) * m_outScaleX, (r.top() - m_frame.top) * m_outScaleY),
                            QPointF((r.left() + r.width() - m_frame.left) * m_outScaleX,
                                    (r.top() + r.height() - m_frame.top) * m_outScaleY));
        const QRectF inside = mapped.normalized().intersected(QRectF(-1, -1, m_out.width() + 2, m_out.height() + 2));
        if (inside.isEmpty())
            continue;
        if (++count > maxClipRects) {
            output = QRegion(output.boundingRect().united(deviceRect(inside)));
            continue;
        }
        output += deviceRect(inside);
    }
    combineClip(output, mode);
    m_dc.clipOnReferencePixels = true;
}

void Engine::alphaBlend(int dx, int dy, int dw, int dh, const QImage &image, int constantAlpha)
{
    if (dw == 0 || dh == 0)
        return;
    const QRectF mapped = QRectF(map(dx, dy), map(double(dx) + dw, double(dy) + dh)).normalized();
    if (measuring()) {
        addBounds(mapped);
        return;
    }
    if (image.isNull())
        return skip();
    const QRectF target = blitTarget(mapped);
    const QRectF visible = target.intersected(QRectF(QPointF(0, 0), QSizeF(m_out)));
    if (visible.isEmpty() || constantAlpha <= 0)
        return;
    if (!spend(visible.width() * visible.height()))
        return;
    applyClip();
    m_painter->save();
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_painter->setOpacity(std::min(constantAlpha, 255) / 255.0);
    m_painter->drawImage(target, image);
    m_painter->restore();
    m_clipDirty = true;
}

} // namespace tessik::decoding::gdi
