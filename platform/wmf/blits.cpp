// Blits: bitmaps drawn through a raster operation, and pattern blits.

#include "engine.h"
#include "rasterops.h"

namespace tessik::platform::wmf {

void Engine::patBlt(quint32 rop, int x, int y, int w, int h)
{
    const QRectF r = QRectF(map(x, y), map(double(x) + w, double(y) + h)).normalized();
    if (r.isEmpty())
        return;
    QPainterPath path;
    path.addRect(r);
    const BlitOp op = blitOp(rop);
    switch (op.kind) {
    case BlitOp::Fill:
        fillDevice(path, QBrush(QColor(op.fill)), QPainter::CompositionMode_SourceOver);
        break;
    case BlitOp::Destination:
        if (op.mode == QPainter::RasterOp_NotDestination)
            fillDevice(path, QBrush(Qt::white), op.mode);
        break;
    default:
        if (m_dc.brush.style != brush::null)
            fillDevice(path, qbrush(m_dc.brush), op.mode);
        break;
    }
}

// Draws `image` (or its rectangle sx, sy, sw, sh in DIB pixels, counted from the bottom row
// for bottom-up DIBs) over the logical rectangle dx, dy, dw, dh. Opposite signs of the source
// and destination sizes, and flips of the mapping, mirror the picture.
void Engine::blit(quint32 rop, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh, const QImage &image,
                  bool bottomUp)
{
    if (dw == 0 || dh == 0)
        return;
    const QPointF a = map(dx, dy);
    const QPointF b = map(double(dx) + dw, double(dy) + dh);
    const QRectF target = QRectF(a, b).normalized();
    if (measuring()) {
        addBounds(target);
        return;
    }
    if (image.isNull())
        return skip();
    bool mirrorX = (b.x() < a.x()) != (sw < 0);
    bool mirrorY = (b.y() < a.y()) != (sh < 0);
    int srcX = sw < 0 ? sx + sw : sx;
    int srcW = std::abs(sw);
    int srcH = std::abs(sh);
    int srcY = sh < 0 ? sy + sh : sy;
    int row = bottomUp ? image.height() - srcY - srcH : srcY;
    QRect source(srcX, row, srcW, srcH);
    const QRect clamped = source.intersected(image.rect());
    if (clamped.isEmpty())
        return;
    // Keep the part of the target that the clamped source covers.
    QRectF dest = target;
    if (clamped != source) {
        const double fx = target.width() / source.width(), fy = target.height() / source.height();
        const double left = mirrorX ? source.right() - clamped.right() : clamped.left() - source.left();
        const double top = mirrorY ? source.bottom() - clamped.bottom() : clamped.top() - source.top();
        dest = QRectF(target.left() + left * fx, target.top() + top * fy, clamped.width() * fx, clamped.height() * fy);
    }
    const QRectF visible = dest.intersected(QRectF(QPointF(0, 0), QSizeF(m_out)));
    if (visible.isEmpty())
        return;
    if (!spend(visible.width() * visible.height()))
        return;
    const BlitOp op = blitOp(rop);
    applyClip();
    m_painter->save();
    m_painter->setCompositionMode(op.mode);
    if (mirrorX || mirrorY) {
        m_painter->translate(dest.center());
        m_painter->scale(mirrorX ? -1 : 1, mirrorY ? -1 : 1);
        m_painter->translate(-dest.center());
    }
    m_painter->drawImage(dest, image, QRectF(clamped));
    m_painter->restore();
    m_clipDirty = true;
}

} // namespace tessik::platform::wmf
