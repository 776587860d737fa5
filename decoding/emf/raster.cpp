// SPDX-License-Identifier: MIT
// Text, bitmaps, regions and clipping of an enhanced metafile.

#include "gdi/bitmaps.h"
#include "playback.h"
#include "records.h"

namespace tessik::decoding::emf {

namespace {

// Beyond this many rectangles a region is taken as its bounding box.
constexpr quint32 maxRegionRects = 10000;

// A 32-bit DIB with its own alpha (BI_RGB or BI_BITFIELDS in the usual order), premultiplied
// as AlphaBlend's AC_SRC_ALPHA wants it; null for any other DIB.
QImage alphaDib(const QByteArray &dib)
{
    const ByteReader r(dib);
    const quint32 headerSize = r.u32le(0);
    if (headerSize < 40 || r.u16le(14) != 32 || (r.u32le(16) != 0 && r.u32le(16) != 3))
        return {};
    const qint32 width = coord(r, 4), height = coord(r, 8);
    const qint64 rows = std::abs(qint64(height));
    const qint64 bitsAt = headerSize + (r.u32le(16) == 3 && headerSize == 40 ? 12 : 0);
    if (width <= 0 || rows == 0 || width > 32768 || rows > 32768 || !r.has(bitsAt, qint64(width) * rows * 4))
        return {};
    QImage image(width, int(rows), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    for (int y = 0; y < rows; ++y) {
        const qint64 row = height > 0 ? rows - 1 - y : y;
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        const uchar *in = r.at(bitsAt + row * width * 4);
        for (int x = 0; x < width; ++x, in += 4) {
            const int a = in[3];
            // Premultiplied colour cannot exceed its alpha.
            out[x] = qRgba(std::min<int>(in[2], a), std::min<int>(in[1], a), std::min<int>(in[0], a), a);
        }
    }
    return image;
}

} // namespace

gdi::Dib Playback::dibAt(const Record &r, qint64 offsetField, quint32 usage, bool bitsOnly, qint64 scanLines) const
{
    const quint32 bmiAt = r.u32le(offsetField), bmiSize = r.u32le(offsetField + 4);
    const quint32 bitsAt = r.u32le(offsetField + 8), bitsSize = r.u32le(offsetField + 12);
    if (bmiSize == 0 || !r.has(bmiAt, bmiSize) || !r.has(bitsAt, bitsSize))
        return {};
    QByteArray packed;
    packed.reserve(qsizetype(bmiSize) + 8 + bitsSize);
    const quint32 headerSize = r.u32le(bmiAt);
    const bool oneBit = headerSize >= 40 && headerSize <= bmiSize && r.u16le(bmiAt + 14) == 1;
    if (oneBit && (bitsOnly || usage == quint32(gdi::dibPalIndices))) {
        // The header alone, then a table of black and white in place of whatever followed it:
        // without a table (DIB_PAL_INDICES) the bits themselves are what counts.
        packed.append(reinterpret_cast<const char *>(r.at(bmiAt)), headerSize);
        packed.replace(32, 4, QByteArray("\2\0\0\0", 4)); // two colours used
        packed.append(QByteArray("\0\0\0\0\xff\xff\xff\0", 8));
        packed.append(reinterpret_cast<const char *>(r.at(bitsAt)), bitsSize);
        gdi::keepRowsOfBand(packed, scanLines);
        return gdi::decodePackedDib(packed, false, nullptr);
    }
    packed.append(reinterpret_cast<const char *>(r.at(bmiAt)), bmiSize);
    packed.append(reinterpret_cast<const char *>(r.at(bitsAt)), bitsSize);
    gdi::keepRowsOfBand(packed, scanLines);
    return gdi::decodePackedDib(packed, usage == quint32(gdi::dibPalColors), m_engine.selectedPalette());
}

// RGNDATA at `at`: a 32-byte header (its size, type 1, the number of rectangles, their bytes,
// the bounds), then the rectangles, right and bottom outside.
bool Playback::regionAt(const Record &r, qint64 at, qint64 size, std::vector<QRect> &rects) const
{
    if (size < 32 || !r.has(at, size))
        return false;
    const quint32 count = r.u32le(at + 8);
    if (r.u32le(at) != 32 || !r.has(at + 32, qint64(count) * 16) || qint64(count) * 16 > size - 32)
        return false;
    rects.clear();
    if (count > maxRegionRects) {
        const qint64 b = at + 16;
        rects.push_back(QRect(QPoint(coord(r, b), coord(r, b + 4)), QPoint(coord(r, b + 8) - 1, coord(r, b + 12) - 1)));
        return true;
    }
    for (quint32 i = 0; i < count; ++i) {
        const qint64 p = at + 32 + qint64(i) * 16;
        const QRect rect(QPoint(coord(r, p), coord(r, p + 4)), QPoint(coord(r, p + 8) - 1, coord(r, p + 12) - 1));
        if (rect.isValid())
            rects.push_back(rect);
    }
    return true;
}

// ExtTextOutA and W: bounds, the graphics mode and two scales, then the text's own record;
// PolyTextOutA and W: the same, then the number of texts and a text record for each.
bool Playback::playText(quint32 type, const Record &r)
{
    if (inPath())
        return skipRecord(); // text outlines are not added to paths
    const bool wide = type == emrExtTextOutW || type == emrPolyTextOutW;
    if (type == emrExtTextOutA || type == emrExtTextOutW)
        return text(r, 36, wide, r.u32le(24) == quint32(gmAdvanced));
    const quint32 count = r.u32le(36);
    if (!r.has(40, qint64(count) * 40))
        return skipRecord();
    for (quint32 i = 0; i < count && !m_engine.stopped(); ++i)
        text(r, 40 + qint64(i) * 40, wide, r.u32le(24) == quint32(gmAdvanced));
    return true;
}

// One text record at `at`: the reference point, the character count, where the string is (from
// the start of the record), the options, the rectangle, where the spacing array is.
bool Playback::text(const Record &r, qint64 at, bool wide, bool advanced)
{
    const quint32 chars = r.u32le(at + 8);
    const quint32 stringAt = r.u32le(at + 12);
    const int options = int(r.u32le(at + 16));
    const quint32 dxAt = r.u32le(at + 36);
    if (!r.has(at, 40) || !r.has(stringAt, qint64(chars) * (wide ? 2 : 1)))
        return skipRecord();
    if (options & gdi::eto::glyphIndex)
        return skipRecord(); // glyph numbers of a font we do not have
    const int x = coord(r, at), y = coord(r, at + 4);
    // The rectangle's right and bottom edges are outside it.
    const QRectF rect = m_engine.mapRect(coord(r, at + 20), coord(r, at + 24), coord(r, at + 28), coord(r, at + 32));

    // The spacing array: one advance a character, or x and y pairs (only x is used).
    std::vector<int> dx;
    const int step = (options & gdi::eto::pdy) ? 2 : 1;
    if (dxAt != 0 && chars > 0 && r.has(dxAt, qint64(chars) * 4 * step)) {
        dx.reserve(chars);
        for (quint32 i = 0; i < chars; ++i)
            dx.push_back(coord(r, dxAt + qint64(i) * 4 * step));
    }
    if (wide) {
        QString string;
        string.reserve(chars);
        for (quint32 i = 0; i < chars; ++i)
            string.append(QChar(r.u16le(stringAt + qint64(i) * 2)));
        m_engine.text(x, y, string, dx, options, rect, advanced);
    } else {
        m_engine.text(x, y, r.view(stringAt, chars), dx, options, rect, advanced);
    }
    return true;
}

bool Playback::playBitmap(quint32 type, const Record &r)
{
    switch (type) {
    case emrBitBlt:
    case emrStretchBlt:
    case emrTransparentBlt: {
        // Bounds; destination x, y, w, h; raster operation; source x, y; source transform and
        // background colour; the source DIB; for stretching blits the source size.
        if (r.size() < (type == emrBitBlt ? 100 : 108))
            return skipRecord();
        const int dx = coord(r, 24), dy = coord(r, 28), dw = coord(r, 32), dh = coord(r, 36);
        const quint32 rop = r.u32le(40);
        if (type == emrBitBlt && r.u32le(88) == 0) {
            // No source: a pattern blit with the brush.
            m_engine.patBlt(rop, dx, dy, dw, dh);
            return true;
        }
        const gdi::Dib dib = dibAt(r, 84, r.u32le(80));
        if (dib.image.isNull())
            return skipRecord();
        const int sw = type == emrBitBlt ? dw : coord(r, 100);
        const int sh = type == emrBitBlt ? dh : coord(r, 104);
        if (type == emrTransparentBlt) {
            // The colour in the raster operation's place is left out.
            QImage image = dib.image.convertToFormat(QImage::Format_ARGB32);
            const QRgb key = m_engine.color(rop) | 0xFF000000u;
            for (int y = 0; y < image.height(); ++y) {
                auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
                for (int x = 0; x < image.width(); ++x) {
                    if ((row[x] | 0xFF000000u) == key)
                        row[x] = 0;
                }
            }
            const QRect source = QRect(coord(r, 44), coord(r, 48), sw, sh).intersected(image.rect());
            m_engine.alphaBlend(dx, dy, dw, dh, image.copy(source).convertToFormat(QImage::Format_ARGB32_Premultiplied),
                                255);
            return true;
        }
        m_engine.blit(rop, dx, dy, dw, dh, coord(r, 44), coord(r, 48), sw, sh, dib.image, false);
        return true;
    }
    case emrMaskBlt: {
        if (r.size() < 128)
            return skipRecord();
        const int dx = coord(r, 24), dy = coord(r, 28), dw = coord(r, 32), dh = coord(r, 36);
        const quint32 rop = r.u32le(40);
        const gdi::Dib dib = dibAt(r, 84, r.u32le(80));
        if (dib.image.isNull())
            return skipRecord();
        const int sx = coord(r, 44), sy = coord(r, 48);
        const gdi::Dib mask = dibAt(r, 112, 0);
        // The foreground operation where the mask is 1; where it is 0 the background one,
        // drawn here only when it leaves the destination alone (the common transparent blit).
        const bool keepBackground = ((rop >> 24) & 0xFF) == 0xAA;
        if (mask.image.isNull() || !keepBackground) {
            m_engine.blit(rop & 0x00FFFFFF, dx, dy, dw, dh, sx, sy, dw, dh, dib.image, false);
            return true;
        }
        // The part of the source inside its bitmap, and the destination it covers (no stretching).
        const QRect source = QRect(sx, sy, dw, dh).intersected(dib.image.rect());
        if (source.isEmpty())
            return skipRecord();
        const QPoint shift = source.topLeft() - QPoint(sx, sy);
        QImage image = dib.image.copy(source).convertToFormat(QImage::Format_ARGB32);
        const QRect maskArea
            = QRect(QPoint(coord(r, 100), coord(r, 104)) + shift, source.size()).intersected(mask.image.rect());
        const QImage bits = mask.image.copy(maskArea).convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < image.height() && y < bits.height(); ++y) {
            auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
            const auto *m = reinterpret_cast<const QRgb *>(bits.constScanLine(y));
            for (int x = 0; x < image.width() && x < bits.width(); ++x) {
                if (qRed(m[x]) < 128)
                    row[x] = 0;
            }
        }
        m_engine.alphaBlend(dx + shift.x(), dy + shift.y(), source.width(), source.height(),
                            image.convertToFormat(QImage::Format_ARGB32_Premultiplied), 255);
        return true;
    }
    case emrStretchDiBits: {
        // Bounds; destination x, y; source x, y, w, h; the DIB; usage; raster operation;
        // destination w, h.
        if (r.size() < 80)
            return skipRecord();
        const gdi::Dib dib = dibAt(r, 48, r.u32le(64));
        if (dib.image.isNull())
            return skipRecord();
        m_engine.blit(r.u32le(68), coord(r, 24), coord(r, 28), coord(r, 72), coord(r, 76), coord(r, 32), coord(r, 36),
                      coord(r, 40), coord(r, 44), dib.image, dib.bottomUp);
        return true;
    }
    case emrSetDiBitsToDevice: {
        // Bounds; destination x, y; source x, y, w, h; the DIB; usage; the first scan line the
        // bits hold and how many they hold. Printers send a bitmap in bands this way: the header
        // is the whole bitmap's, the bits those of the band, its first line counted from the
        // bottom of a bottom-up bitmap (from the top of a top-down one).
        if (r.size() < 76)
            return skipRecord();
        const int x = coord(r, 24), y = coord(r, 28), sx = coord(r, 32), sy = coord(r, 36);
        const int w = coord(r, 40), h = coord(r, 44);
        const qint64 first = r.u32le(68), scans = r.u32le(72);
        const quint32 bmiAt = r.u32le(48);
        const qint64 rows = r.has(bmiAt, 12) && r.u32le(bmiAt) >= 40 ? std::abs(qint64(coord(r, bmiAt + 8))) : 0;
        if (rows == 0 || scans == 0 || (first == 0 && scans == rows)) {
            const gdi::Dib dib = dibAt(r, 48, r.u32le(64));
            if (dib.image.isNull())
                return skipRecord();
            m_engine.blit(gdi::rop3::srcCopy, x, y, w, h, sx, sy, w, h, dib.image, dib.bottomUp);
            return true;
        }
        const gdi::Dib band = dibAt(r, 48, r.u32le(64), false, scans);
        if (band.image.isNull())
            return skipRecord();
        m_engine.scanLineBand(x, y, w, h, sx, sy, first, band);
        return true;
    }
    case emrAlphaBlend: {
        if (r.size() < 108)
            return skipRecord();
        const int dx = coord(r, 24), dy = coord(r, 28), dw = coord(r, 32), dh = coord(r, 36);
        const int constantAlpha = r.u8(42);
        const bool ownAlpha = (r.u8(43) & 0x01) != 0; // AC_SRC_ALPHA
        const quint32 bmiAt = r.u32le(84), bmiSize = r.u32le(88), bitsAt = r.u32le(92), bitsSize = r.u32le(96);
        QImage image;
        if (ownAlpha && r.has(bmiAt, bmiSize) && r.has(bitsAt, bitsSize) && bmiSize >= 40) {
            QByteArray packed(reinterpret_cast<const char *>(r.at(bmiAt)), bmiSize);
            packed.append(reinterpret_cast<const char *>(r.at(bitsAt)), bitsSize);
            image = alphaDib(packed);
        }
        if (image.isNull())
            image = dibAt(r, 84, r.u32le(80)).image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (image.isNull())
            return skipRecord();
        const QRect source = QRect(coord(r, 44), coord(r, 48), coord(r, 100), coord(r, 104)).intersected(image.rect());
        if (source.isEmpty())
            return skipRecord();
        m_engine.alphaBlend(dx, dy, dw, dh, image.copy(source), constantAlpha);
        return true;
    }
    case emrGradientFill:
        return gradientFill(r);
    default:
        return skipRecord();
    }
}

// GradientFill: bounds, the number of vertices and of shapes, the mode, the vertices (x, y in
// logical units, then red, green, blue and alpha in 16 bits each), the shapes (two vertex
// numbers for a rectangle, three for a triangle). Each shape becomes a small picture of its
// colours, drawn over its box; parts outside a triangle are left transparent.
bool Playback::gradientFill(const Record &r)
{
    const quint32 vertices = r.u32le(24), shapes = r.u32le(28), mode = r.u32le(32);
    const qint64 shapeSize = mode == 2 ? 12 : 8;
    if (mode > 2 || !r.has(36, qint64(vertices) * 16) || !r.has(36 + qint64(vertices) * 16, qint64(shapes) * shapeSize))
        return skipRecord();
    struct Vertex
    {
        QPointF at;
        double red, green, blue;
    };
    const auto vertex = [&r](quint32 i) {
        const qint64 at = 36 + qint64(i) * 16;
        return Vertex { QPointF(coord(r, at), coord(r, at + 4)), r.u16le(at + 8) / 256.0, r.u16le(at + 10) / 256.0,
                        r.u16le(at + 12) / 256.0 };
    };
    // The picture of one shape: at most this many pixels a side (it is stretched over the box).
    constexpr int side = 256;
    const qint64 shapesAt = 36 + qint64(vertices) * 16;
    for (quint32 s = 0; s < shapes && !m_engine.stopped(); ++s) {
        const qint64 at = shapesAt + qint64(s) * shapeSize;
        quint32 index[3] = { r.u32le(at), r.u32le(at + 4), mode == 2 ? r.u32le(at + 8) : 0 };
        if (index[0] >= vertices || index[1] >= vertices || index[2] >= vertices) {
            m_engine.skip();
            continue;
        }
        const Vertex a = vertex(index[0]), b = vertex(index[1]), c = vertex(index[2]);
        const Vertex &third = mode == 2 ? c : a;
        const QRectF box(
            QPointF(std::min({ a.at.x(), b.at.x(), third.at.x() }), std::min({ a.at.y(), b.at.y(), third.at.y() })),
            QPointF(std::max({ a.at.x(), b.at.x(), third.at.x() }), std::max({ a.at.y(), b.at.y(), third.at.y() })));
        if (box.width() < 1 || box.height() < 1)
            continue;
        const QRectF device = QRectF(m_engine.map(box.left(), box.top()), m_engine.map(box.right(), box.bottom()));
        const int w = std::clamp(int(std::ceil(std::abs(device.width()))), 1, mode == 1 ? 1 : side);
        const int h = std::clamp(int(std::ceil(std::abs(device.height()))), 1, mode == 0 ? 1 : side);
        if (!m_engine.spend(double(w) * h))
            return false;
        QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // Barycentric weights of a triangle, in logical units.
        const double det
            = (b.at.y() - c.at.y()) * (a.at.x() - c.at.x()) + (c.at.x() - b.at.x()) * (a.at.y() - c.at.y());
        const bool horizontal = a.at.x() <= b.at.x(), vertical = a.at.y() <= b.at.y();
        for (int y = 0; y < h; ++y) {
            auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < w; ++x) {
                const QPointF p(box.left() + (x + 0.5) * box.width() / w, box.top() + (y + 0.5) * box.height() / h);
                double wa = 0, wb = 0, wc = 0;
                if (mode == 2) {
                    if (det == 0)
                        continue;
                    wa = ((b.at.y() - c.at.y()) * (p.x() - c.at.x()) + (c.at.x() - b.at.x()) * (p.y() - c.at.y()))
                        / det;
                    wb = ((c.at.y() - a.at.y()) * (p.x() - c.at.x()) + (a.at.x() - c.at.x()) * (p.y() - c.at.y()))
                        / det;
                    wc = 1 - wa - wb;
                    if (wa < -1e-9 || wb < -1e-9 || wc < -1e-9)
                        continue;
                } else {
                    // From the first vertex's colour at its edge to the second's at the other.
                    const double t = mode == 0 ? (x + 0.5) / w : (y + 0.5) / h;
                    wb = (mode == 0 ? horizontal : vertical) ? t : 1 - t;
                    wa = 1 - wb;
                }
                const auto mix = [&](double va, double vb, double vc) {
                    return std::clamp(int(std::lround(va * wa + vb * wb + vc * wc)), 0, 255);
                };
                row[x] = qRgb(mix(a.red, b.red, c.red), mix(a.green, b.green, c.green), mix(a.blue, b.blue, c.blue));
            }
        }
        m_engine.alphaBlend(int(box.left()), int(box.top()), int(box.width()), int(box.height()), image, 255);
    }
    return true;
}

bool Playback::playRegion(quint32 type, const Record &r)
{
    std::vector<QRect> rects;
    switch (type) {
    case emrIntersectClipRect:
    case emrExcludeClipRect:
        if (r.size() < 24)
            return skipRecord();
        m_engine.clipRect(coord(r, 8), coord(r, 12), coord(r, 16), coord(r, 20), type == emrIntersectClipRect);
        return true;
    case emrOffsetClipRgn:
        m_engine.offsetClip(coord(r, 8), coord(r, 12));
        return true;
    case emrExtSelectClipRgn: {
        // The region's size, the mode, the region in pixels of the reference device.
        const quint32 size = r.u32le(8);
        const int mode = coord(r, 12);
        if (size == 0) {
            // No region: with the copy mode, the clip is removed.
            if (mode != 5)
                return skipRecord();
            m_engine.clipToReferenceRegion(QRegion(), 5);
            return true;
        }
        if (!regionAt(r, 16, size, rects))
            return skipRecord();
        QRegion region;
        for (const QRect &rect : rects)
            region += rect;
        m_engine.clipToReferenceRegion(region, mode);
        return true;
    }
    case emrFillRgn:
    case emrFrameRgn: {
        // Bounds, the region's size, the brush, (for a frame the stroke's width and height),
        // the region.
        const qint64 at = type == emrFillRgn ? 32 : 40;
        if (!regionAt(r, at, r.u32le(24), rects))
            return skipRecord();
        const quint32 brushIndex = r.u32le(28);
        const gdi::Object *o = (brushIndex & stockObject) ? nullptr : object(brushIndex);
        const auto *brush = o ? std::get_if<gdi::BrushObject>(o) : nullptr;
        if (!brush)
            return skipRecord();
        if (type == emrFillRgn)
            m_engine.fillRegion(gdi::RegionObject { rects }, *brush);
        else
            m_engine.frameRegion(gdi::RegionObject { rects }, *brush, coord(r, 32), coord(r, 36));
        return true;
    }
    case emrInvertRgn:
    case emrPaintRgn:
        if (!regionAt(r, 28, r.u32le(24), rects))
            return skipRecord();
        if (type == emrInvertRgn)
            m_engine.invertRegion(gdi::RegionObject { rects });
        else
            m_engine.paintRegion(gdi::RegionObject { rects });
        return true;
    default:
        return skipRecord();
    }
}

} // namespace tessik::decoding::emf
