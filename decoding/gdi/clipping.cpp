// SPDX-License-Identifier: MIT
// Clipping, the region records and flood fills.

#include "engine.h"
#include "rasterops.h"

namespace tessik::decoding::gdi {

namespace {

// Budget units per pixel a flood fill reaches: the search reads it and its neighbours, marks
// it, and fills it.
constexpr double floodPixelCost = 4;

} // namespace

QRegion Engine::deviceRegion(const RegionObject &region) const
{
    QRegion result;
    qint64 count = 0;
    for (const QRect &r : region.rects) {
        const QRect d = deviceRect(mapRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()));
        if (++count > maxClipRects) {
            result = QRegion(result.boundingRect().united(d));
            continue;
        }
        result += d;
        if (result.rectCount() > maxClipRects)
            result = QRegion(result.boundingRect());
    }
    return result;
}

void Engine::clipRect(int left, int top, int right, int bottom, bool intersect)
{
    if (measuring())
        return;
    const QRect r = deviceRect(mapRect(left, top, right, bottom));
    if (!intersect) {
        // Excluding from no clip at all starts from the whole output.
        combineClip(QRegion(r), 4);
        return;
    }
    m_dc.clip = m_dc.clipped ? m_dc.clip.intersected(r) : QRegion(r);
    m_dc.clipped = true;
    m_dc.clipOnReferencePixels = false;
    m_clipDirty = true;
}

void Engine::offsetClip(int dx, int dy)
{
    if (!m_dc.clipped || measuring())
        return;
    m_dc.clip.translate(int(std::lround(dx * m_sx)), int(std::lround(dy * m_sy)));
    m_clipDirty = true;
}

void Engine::selectClip(const RegionObject *region)
{
    if (measuring())
        return;
    if (!region) {
        m_dc.clipped = false;
        m_dc.clip = QRegion();
    } else {
        m_dc.clip = deviceRegion(*region);
        m_dc.clipped = true;
    }
    m_dc.clipOnReferencePixels = false;
    m_clipDirty = true;
}

void Engine::fillRegion(const RegionObject &region, const BrushObject &brush)
{
    QPainterPath path;
    path.addRegion(deviceRegion(region));
    fillDevice(path, qbrush(brush), QPainter::CompositionMode_SourceOver);
}

void Engine::frameRegion(const RegionObject &region, const BrushObject &brush, int width, int height)
{
    const QRegion device = deviceRegion(region);
    const int fw = std::clamp(int(std::lround(std::abs(width * m_sx))), 1, std::max(1, m_out.width()));
    const int fh = std::clamp(int(std::lround(std::abs(height * m_sy))), 1, std::max(1, m_out.height()));
    const QRegion inner = device.translated(fw, 0)
                              .intersected(device.translated(-fw, 0))
                              .intersected(device.translated(0, fh))
                              .intersected(device.translated(0, -fh));
    QPainterPath path;
    path.addRegion(device.subtracted(inner));
    fillDevice(path, qbrush(brush), QPainter::CompositionMode_SourceOver);
}

void Engine::invertRegion(const RegionObject &region)
{
    QPainterPath path;
    path.addRegion(deviceRegion(region));
    fillDevice(path, QBrush(Qt::white), QPainter::RasterOp_NotDestination);
}

// Flood fills read the picture drawn so far, so they work only when drawing into a QImage.
// The fill is a scanline fill with an explicit stack, bounded by the output's pixels.
void Engine::floodFill(int x, int y, QRgb target, int mode)
{
    const QPointF at = map(x, y);
    if (measuring()) {
        addBounds(QRectF(at, QSizeF(0, 0)));
        return;
    }
    auto *image = dynamic_cast<QImage *>(m_painter->device());
    if (!image || image->depth() != 32 || m_dc.brush.style == brush::null)
        return skip();
    const int w = image->width(), h = image->height();
    // The search keeps a mark per pixel: only for pictures of moderate size.
    if (qint64(w) * h > (qint64(1) << 24))
        return skip();
    const int x0 = int(std::floor(at.x())), y0 = int(std::floor(at.y()));
    // A seed outside the picture or outside the clip fails, as in GDI: nothing is filled.
    if (x0 < 0 || y0 < 0 || x0 >= w || y0 >= h || (m_dc.clipped && !m_dc.clip.contains(QPoint(x0, y0))))
        return;
    // The marks are cleared for the whole output; the search then pays for the pixels it
    // reaches, and gives up (drawing nothing) when they would pass the budget.
    if (!spend(double(w) * h / 8))
        return;
    const double reachable = remainingBudget() / floodPixelCost;
    // Compare colours in the image's own format, without the alpha or padding byte.
    const quint32 targetPixel = devicePixel(target, image->format()) & colorMask;
    const uchar *bits = image->constBits();
    const qsizetype bytesPerLine = image->bytesPerLine();
    const bool surface = mode == floodSurface;
    const auto inside = [=](int px, int py) {
        const quint32 v = reinterpret_cast<const quint32 *>(bits + py * bytesPerLine)[px] & colorMask;
        return (v == targetPixel) == surface;
    };
    if (!inside(x0, y0))
        return;
    std::vector<quint8> seen(size_t(w) * size_t(h), 0);
    std::vector<QPoint> stack { { x0, y0 } };
    // The filled spans are drawn once the search is done (drawing during it would change the
    // colours it compares).
    std::vector<QRect> spans;
    double reached = 0;
    while (!stack.empty()) {
        const QPoint s = stack.back();
        stack.pop_back();
        if (seen[size_t(s.y()) * size_t(w) + size_t(s.x())] || !inside(s.x(), s.y()))
            continue;
        int l = s.x(), r = s.x();
        while (l > 0 && !seen[size_t(s.y()) * size_t(w) + size_t(l - 1)] && inside(l - 1, s.y()))
            --l;
        while (r + 1 < w && !seen[size_t(s.y()) * size_t(w) + size_t(r + 1)] && inside(r + 1, s.y()))
            ++r;
        for (int px = l; px <= r; ++px)
            seen[size_t(s.y()) * size_t(w) + size_t(px)] = 1;
        spans.emplace_back(l, s.y(), r - l + 1, 1);
        reached += r - l + 1;
        if (reached > reachable) {
            spend(reached * floodPixelCost);
            return;
        }
        for (const int ny : { s.y() - 1, s.y() + 1 }) {
            if (ny < 0 || ny >= h)
                continue;
            for (int px = l; px <= r; ++px) {
                if (!seen[size_t(ny) * size_t(w) + size_t(px)] && inside(px, ny) && (px == l || !inside(px - 1, ny)))
                    stack.emplace_back(px, ny);
            }
        }
    }
    spend(reached * floodPixelCost);
    applyClip();
    const QBrush brush = qbrush(m_dc.brush);
    for (const QRect &span : spans)
        m_painter->fillRect(span, brush);
}

} // namespace tessik::decoding::gdi
