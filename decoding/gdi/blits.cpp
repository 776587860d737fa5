// SPDX-License-Identifier: MIT
// Blits: bitmaps drawn through a raster operation, and pattern blits.

#include "engine.h"
#include "rasterops.h"

namespace tessik::decoding::gdi {

namespace {

// Budget units per pixel of an operation computed pixel by pixel.
constexpr double ternaryPixelCost = 4;

} // namespace

// A blit without a bitmap is played as GDI plays it, as a pattern blit: one whose operation
// reads the source fails and draws nothing.
void Engine::patBlt(quint32 rop, int x, int y, int w, int h)
{
    if (ropUsesSource(rop))
        return;
    const QRectF r = QRectF(map(x, y), map(double(x) + w, double(y) + h)).normalized();
    if (r.isEmpty())
        return;
    if (blitOp(rop).kind == BlitOp::Ternary) {
        if (measuring())
            return addBounds(r);
        ternaryBlit(ropIndex(rop), r, nullptr, {}, false, false);
        return;
    }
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

// Under a clip that is a region of the reference device's pixels, a bitmap covers the output
// pixels the region's own edges would: its edges on whole pixels of the reference device first
// (GDI rounds both there, where the metafile was made), then on whole output pixels as the
// region's. Bitmaps drawn in strips, each under the region of its own strip, then meet without
// a seam. Under other clips (in logical units, rounded on the output as the bitmap is), without
// one, or turned by a world transform, the rectangle is drawn as mapped.
QRectF Engine::blitTarget(const QRectF &target) const
{
    if (!m_dc.clipped || !m_dc.clipOnReferencePixels || !m_deviceTransform.isIdentity() || m_outScaleX <= 0
        || m_outScaleY <= 0)
        return target;
    const auto edge = [](double v, double scale, double origin) {
        return double(std::lround((std::floor(v / scale + origin + 0.5) - origin) * scale));
    };
    return QRectF(
        QPointF(edge(target.left(), m_outScaleX, m_frame.left), edge(target.top(), m_outScaleY, m_frame.top)),
        QPointF(edge(target.right(), m_outScaleX, m_frame.left), edge(target.bottom(), m_outScaleY, m_frame.top)));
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
    if (measuring()) {
        addBounds(QRectF(a, b).normalized());
        return;
    }
    if (image.isNull())
        return skip();
    const QRectF target = blitTarget(QRectF(a, b).normalized());
    if (target.isEmpty())
        return;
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
    if (op.kind == BlitOp::Ternary)
        return ternaryBlit(ropIndex(rop), dest, &image, clamped, mirrorX, mirrorY);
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

void Engine::scanLineBand(int x, int y, int w, int h, int sx, int sy, qint64 first, const Dib &band)
{
    // The rows of the source rectangle the band holds, numbered as the DIB numbers them.
    const qint64 from = std::max<qint64>(sy, first);
    const qint64 to = std::min<qint64>(qint64(sy) + h, first + band.image.height());
    if (from >= to || band.image.isNull())
        return;
    const int count = int(to - from);
    // A bottom-up rectangle's top row is its highest: the rows above `to` come first.
    const int down = int(band.bottomUp ? qint64(sy) + h - to : from - sy);
    blit(rop3::srcCopy, x, y + down, w, count, sx, int(from - first), w, count, band.image, band.bottomUp);
}

// The pixels whose centres lie in `dest` (and in the clip) get the operation `index` of the
// brush's pattern, the source pixel drawn there (nearest to its place in `source` of `image`,
// mirrored as asked; 0 without an image) and the pixel already there. Works on the QImage the
// painter draws into, in its own 32-bit format.
void Engine::ternaryBlit(quint8 index, const QRectF &dest, const QImage *image, const QRect &source, bool mirrorX,
                         bool mirrorY)
{
    auto *device = dynamic_cast<QImage *>(m_painter->device());
    if (!device || device->depth() != 32)
        return skip();
    QRegion area(deviceRect(dest).intersected(device->rect()));
    if (m_dc.clipped)
        area &= m_dc.clip;
    if (area.isEmpty())
        return;
    const QRect bounds = area.boundingRect();
    if (!spend(ternaryPixelCost * double(bounds.width()) * bounds.height()))
        return;
    const QImage::Format format = device->format();
    const bool usesPattern = indexUsesPattern(index);
    QImage tile; // the brush's tile, in the device's format...
    QImage tileAlpha; // ...and with its transparency
    quint32 solid = 0;
    if (usesPattern) {
        if (m_dc.brush.style == brush::null)
            return;
        const QBrush b = qbrush(m_dc.brush);
        if (b.style() == Qt::TexturePattern) {
            tileAlpha = b.textureImage().convertToFormat(QImage::Format_ARGB32);
            tile = tileAlpha.convertToFormat(format);
        } else {
            solid = devicePixel(b.color().rgb(), format);
        }
    }
    QImage src;
    if (image)
        src = image->copy(source).convertToFormat(format);
    const quint32 opaque = devicePixel(qRgb(0, 0, 0), format) & ~colorMask;
    std::vector<int> columns;
    for (const QRect &rect : area) {
        if (!src.isNull()) {
            columns.resize(size_t(rect.width()));
            for (int x = rect.left(); x <= rect.right(); ++x) {
                double u = (x + 0.5 - dest.left()) / dest.width();
                if (mirrorX)
                    u = 1 - u;
                columns[size_t(x - rect.left())] = std::clamp(int(std::floor(u * src.width())), 0, src.width() - 1);
            }
        }
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            auto *row = reinterpret_cast<quint32 *>(device->scanLine(y));
            const quint32 *srcRow = nullptr;
            if (!src.isNull()) {
                double v = (y + 0.5 - dest.top()) / dest.height();
                if (mirrorY)
                    v = 1 - v;
                srcRow = reinterpret_cast<const quint32 *>(
                    src.constScanLine(std::clamp(int(std::floor(v * src.height())), 0, src.height() - 1)));
            }
            const quint32 *tileRow = nullptr;
            const QRgb *alphaRow = nullptr;
            if (!tile.isNull()) {
                tileRow = reinterpret_cast<const quint32 *>(tile.constScanLine(y % tile.height()));
                alphaRow = reinterpret_cast<const QRgb *>(tileAlpha.constScanLine(y % tile.height()));
            }
            for (int x = rect.left(); x <= rect.right(); ++x) {
                quint32 p = solid;
                if (tileRow) {
                    if (qAlpha(alphaRow[x % tile.width()]) == 0)
                        continue; // a gap of a hatch drawn transparent
                    p = tileRow[x % tile.width()];
                }
                const quint32 s = srcRow ? srcRow[columns[size_t(x - rect.left())]] : 0;
                row[x] = (ternaryRop(index, p, s, row[x]) & colorMask) | opaque;
            }
        }
    }
}

} // namespace tessik::decoding::gdi
