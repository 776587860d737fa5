// SPDX-License-Identifier: MIT
// EMF+ shapes (rectangles, polygons, lines, ellipses, arcs, pies, curves, Beziers, paths,
// regions) and images, each paid for in the drawing budget before it is drawn.

#include "emfplusplayer.h"
#include "records.h"

#include <QImage>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace tessik::decoding::emfplus {

namespace {

// Plays EMF+ shape and image records: reads a record's points, finds its pen, brush or image among
// the stored objects, and paints in output pixels. playShape builds most shapes as paths in world
// units and passes them to fillWorld or strokeWorld, which map them; a region or a clear is in
// output pixels already and goes straight to fillOutput. Points are counted and the estimated work
// is spent before the painter is touched, so a record that exceeds either limit paints nothing.
// Painting begins with begin, which saves the painter's state, and must end with restore.
double scaleOf(const QTransform &t)
{
    // The determinant is the scale of areas, so its root is the mean scale of lengths: 2 across
    // and 8 down give 4. The absolute value keeps mirrored transforms usable.
    return std::sqrt(std::abs(t.determinant()));
}

// No points give an empty path, which the fill and stroke methods take as nothing to draw.
QPainterPath polygonPath(const std::vector<QPointF> &points, bool close)
{
    QPainterPath p;
    if (points.empty())
        return p;
    p.moveTo(points.front());
    for (size_t i = 1; i < points.size(); ++i)
        p.lineTo(points[i]);
    if (close)
        p.closeSubpath();
    return p;
}

// Cap values without a case here, negative ones included, end flat.
Qt::PenCapStyle capOf(int cap)
{
    switch (cap) {
    case 1:
        return Qt::SquareCap;
    case 2:
        return Qt::RoundCap;
    default:
        return Qt::FlatCap;
    }
}

// As with caps, a value without its own case falls back, here to a miter join.
Qt::PenJoinStyle joinOf(int join)
{
    switch (join) {
    case 1:
        return Qt::BevelJoin;
    case 2:
        return Qt::RoundJoin;
    default:
        return Qt::MiterJoin;
    }
}

} // namespace

void Player::begin()
{
    m_painter->save();
    m_painter->resetTransform();
    m_painter->setRenderHint(QPainter::Antialiasing, false);
    m_painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Source-over always: the output holds no alpha of its own, so a colour copied with its
    // alpha (GDI+'s source-copy mode, Clear) would darken what it covers instead of letting the
    // page show through, as it does where GDI+ composes the drawing onto a page.
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The clip replaces what the painter had, and without one clipping is turned off, so a clip
    // left from elsewhere does not cut the record.
    if (m_state.clip)
        m_painter->setClipPath(*m_state.clip, Qt::ReplaceClip);
    else
        m_painter->setClipping(false);
}

// The total runs on from record to record, so many small records reach the limit just as one large
// record does.
bool Player::countPoints(qint64 n)
{
    m_points += n;
    if (m_points > maxPoints)
        return m_engine.fail(QStringLiteral("drawing stopped because its EMF+ records draw more than %1 points, more "
                                            "than Tessik plays")
                                 .arg(gdi::grouped(maxPoints)));
    return true;
}

// With the solidColor flag the id is itself the colour, as ARGB: 0x80FF0000 is red at alpha 128.
// Otherwise it names a stored brush, and nullopt means there is none under that id.
std::optional<Brush> Player::brushOf(quint16 flags, quint32 id) const
{
    if (flags & flag::solidColor) {
        Brush b;
        b.color = QColor::fromRgba(QRgb(id));
        return b;
    }
    if (const Brush *b = m_objects.get<Brush>(id))
        return *b;
    return std::nullopt;
}

// Takes a path already in output pixels. An empty path or an empty clip succeeds at once and costs
// nothing.
bool Player::fillOutput(const QPainterPath &output, const OutputBrush &brush)
{
    if (output.isEmpty() || (m_state.clip && m_state.clip->isEmpty()))
        return true;
    // Brushes other than a colour cost a few times as much a pixel; a clip is a mask filled first.
    double work = m_cost.fill(output) * (brush.solid ? 1 : 3);
    // The mask is not tripled: a fill costed at 1000 under a clip costed at 400 comes to 1400 for
    // a colour and 3400 for a gradient.
    if (m_state.clip)
        work += m_cost.fill(*m_state.clip);
    if (brush.within)
        work += m_cost.fill(*brush.within);
    if (!spend(work))
        return false;
    // Without a painter the work has still been spent, and the record counts as played.
    if (!m_painter)
        return true;
    begin();
    // begin has already set the record's clip, so the gradient's boundary narrows it. With
    // clipping off there is nothing to narrow, and the boundary becomes the clip.
    if (brush.within)
        m_painter->setClipPath(*brush.within, m_state.clip ? Qt::IntersectClip : Qt::ReplaceClip);
    m_painter->fillPath(output, brush.brush);
    m_painter->restore();
    return true;
}

// `within` must be in output pixels, unlike `world`: it is combined with the boundary that
// outputBrush has already mapped.
bool Player::fillWorld(const QPainterPath &world, const Brush &brush, const std::optional<QPainterPath> &within)
{
    const QTransform t = toOutput();
    OutputBrush b = outputBrush(brush, t);
    if (within) {
        if (b.within)
            b.within = b.within->intersected(*within);
        else
            b.within = within;
    }
    return fillOutput(mapClamped(world, t), b);
}

// The path is mapped first and stroked in output pixels, so an uneven world scale gives a line of
// one mean thickness and not a flattened one.
bool Player::strokeWorld(const QPainterPath &world, const Pen &pen)
{
    const QTransform t = toOutput();
    const QPainterPath output = mapClamped(world, t);
    if (output.isEmpty() || (m_state.clip && m_state.clip->isEmpty()))
        return true;
    // The width in output pixels: a pen in world units scales with the world, one in another
    // unit only with the page; GDI+ draws no line thinner than a pixel.
    double width = pen.width * scaleOf(pen.transform);
    // A pen 2 world units wide under a world to output scale of 3 becomes 6 pixels wide, if its
    // own transform does not scale.
    width *= pen.unit == unitWorld ? scaleOf(t) : unitToPixels(pen.unit) * scaleOf(m_deviceToOutput);
    const double diagonal = std::hypot(m_out.width(), m_out.height());
    // The upper bound is beyond what the output can show: at 300 x 400 the diagonal is 500 and the
    // limit 1001. A width that is not finite becomes 1, since clamp would let a NaN through.
    width = std::isfinite(width) ? std::clamp(width, 1.0, 2 * diagonal + 1) : 1.0;
    const OutputBrush brush = outputBrush(pen.brush, t);
    // Qt draws width 0 as a cosmetic line one pixel wide.
    QPen qpen(brush.brush, width <= 1.0 ? 0.0 : width, Qt::SolidLine, capOf(pen.startCap), joinOf(pen.join));
    qpen.setMiterLimit(pen.miterLimit);
    QList<qreal> dashes;
    // Qt measures dashes and gaps in pen widths, so these patterns grow with the line.
    switch (pen.style) {
    case 1:
        dashes = { 3, 1 };
        break;
    case 2:
        dashes = { 1, 1 };
        break;
    case 3:
        dashes = { 3, 1, 1, 1 };
        break;
    case 4:
        dashes = { 3, 1, 1, 1, 1, 1 };
        break;
    case 5:
        // Qt wants pairs of dash and gap, so an odd last entry is dropped: five entries give two
        // pairs.
        if (pen.dashes.size() >= 2)
            dashes = QList<qreal>(pen.dashes.begin(), pen.dashes.end() - (pen.dashes.size() % 2));
        break;
    default:
        break;
    }
    if (!dashes.isEmpty()) {
        // A pattern that would cut the line into a great many dashes is drawn solid.
        double period = 0;
        for (const qreal d : dashes)
            period += d;
        const double length = output.length();
        // Dashes are used while the line holds fewer than 100000 periods: with period 4 and width
        // 1, a line of 400000 pixels or more is drawn solid.
        if (period * std::max(width, 1.0) * 100000 > length)
            qpen.setDashPattern(dashes);
    }
    // The order matters: the cast to QImage holds only once the painter is known to exist and its
    // device to be an image.
    const bool fast = m_painter && m_painter->device()->devType() == QInternal::Image
        && static_cast<QImage *>(m_painter->device())->format() == QImage::Format_RGB32 && brush.solid;
    double work = m_cost.stroke(output, qpen, fast) * (brush.solid ? 1 : 3);
    if (m_state.clip)
        work += m_cost.fill(*m_state.clip);
    if (!spend(work))
        return false;
    if (!m_painter)
        return true;
    begin();
    m_painter->setBrush(Qt::NoBrush);
    m_painter->setPen(qpen);
    m_painter->drawPath(output);
    m_painter->restore();
    return true;
}

// Each case checks the record's length and objects first and skips the record if they do not fit,
// then counts its points, then draws. A false from countPoints or from the drawing methods is
// passed on to the caller.
bool Player::playShape(quint16 type, quint16 flags, const ByteReader &d)
{
    const bool compressed = flags & flag::compressed;
    const PointStoring storing { compressed, (flags & flag::relative) != 0 };
    const qint64 end = d.size();
    const qint64 rectBytes = compressed ? 8 : 16;
    // Draw records keep the pen's index in the low byte of the flags. Other records use that byte
    // differently, so a null pen matters only where needPen is asked.
    const Pen *pen = m_objects.get<Pen>(flags & 0xFF);
    const auto needPen = [&] { return pen != nullptr; };
    std::vector<QPointF> points;

    switch (type) {
    case plusFillRects:
    case plusDrawRects: {
        const bool fill = type == plusFillRects;
        // A fill record has 4 bytes for its brush before the count, so its rectangles start at 8
        // and not at 4.
        const qint64 at = fill ? 8 : 4;
        const quint32 count = d.u32le(at - 4);
        if (!d.has(0, at) || qint64(count) * rectBytes > end - at || (!fill && !needPen()))
            return skip();
        if (!countPoints(qint64(count) * 4))
            return false;
        QPainterPath path;
        // Overlapping rectangles stay filled; the even-odd rule would leave a hole where two of
        // them cross.
        path.setFillRule(Qt::WindingFill);
        for (quint32 i = 0; i < count; ++i)
            path.addRect(rectAt(d, at + i * rectBytes, compressed));
        if (!fill)
            return strokeWorld(path, *pen);
        const std::optional<Brush> brush = brushOf(flags, d.u32le(0));
        return brush ? fillWorld(path, *brush) : skip();
    }
    case plusFillPolygon: {
        const quint32 count = d.u32le(4);
        const std::optional<Brush> brush = brushOf(flags, d.u32le(0));
        if (!brush || !readPoints(d, 8, end, count, storing, points))
            return skip();
        if (!countPoints(count))
            return false;
        return fillWorld(polygonPath(points, true), *brush);
    }
    case plusDrawLines: {
        const quint32 count = d.u32le(0);
        if (!needPen() || !readPoints(d, 4, end, count, storing, points))
            return skip();
        if (!countPoints(count))
            return false;
        // The flag closes the outline here, while a filled polygon is closed regardless.
        return strokeWorld(polygonPath(points, flags & flag::closeOrWinding), *pen);
    }
    case plusDrawBeziers: {
        const quint32 count = d.u32le(0);
        if (!needPen() || !readPoints(d, 4, end, count, storing, points))
            return skip();
        if (!countPoints(count))
            return false;
        QPainterPath path;
        if (!points.empty())
            path.moveTo(points[0]);
        // After the first point each curve takes three: seven points give two curves. Points left
        // over that do not make up three are ignored.
        for (size_t i = 1; i + 2 < points.size(); i += 3)
            path.cubicTo(points[i], points[i + 1], points[i + 2]);
        return strokeWorld(path, *pen);
    }
    case plusFillClosedCurve: {
        const quint32 count = d.u32le(8);
        const std::optional<Brush> brush = brushOf(flags, d.u32le(0));
        if (!brush || !readPoints(d, 12, end, count, storing, points))
            return skip();
        // Three a point, because each cubic piece adds two control points and an end point to the
        // path.
        if (!countPoints(qint64(count) * 3))
            return false;
        QPainterPath path = cardinalSpline(points, floatAt(d, 4), true);
        // The bit that closes the outline in plusDrawLines selects the fill rule here.
        path.setFillRule(flags & flag::closeOrWinding ? Qt::WindingFill : Qt::OddEvenFill);
        return fillWorld(path, *brush);
    }
    case plusDrawClosedCurve: {
        const quint32 count = d.u32le(4);
        if (!needPen() || !readPoints(d, 8, end, count, storing, points))
            return skip();
        if (!countPoints(qint64(count) * 3))
            return false;
        return strokeWorld(cardinalSpline(points, floatAt(d, 0), true), *pen);
    }
    case plusDrawCurve: {
        const quint32 count = d.u32le(12);
        // Points of an open curve are read as absolute, whatever the relative flag says.
        if (!needPen() || !readPoints(d, 16, end, count, { compressed, false }, points))
            return skip();
        if (!countPoints(qint64(count) * 3))
            return false;
        // Both values are cut to the count before they are narrowed to int, so a large unsigned
        // value does not turn negative.
        const qint64 segments = std::min<qint64>(d.u32le(8), count);
        const qint64 offset = std::min<qint64>(d.u32le(4), count);
        return strokeWorld(cardinalSpline(points, floatAt(d, 0), false, int(offset), int(segments)), *pen);
    }
    case plusFillEllipse:
    case plusDrawEllipse: {
        const bool fill = type == plusFillEllipse;
        const qint64 at = fill ? 4 : 0;
        if (!d.has(at, rectBytes) || (!fill && !needPen()))
            return skip();
        QPainterPath path;
        path.addEllipse(rectAt(d, at, compressed));
        // Qt builds an ellipse from one move and four cubic curves of three elements each: 1 + 4 *
        // 3 = 13.
        if (!countPoints(13))
            return false;
        if (!fill)
            return strokeWorld(path, *pen);
        const std::optional<Brush> brush = brushOf(flags, d.u32le(0));
        return brush ? fillWorld(path, *brush) : skip();
    }
    case plusFillPie:
    case plusDrawPie:
    case plusDrawArc: {
        const bool fill = type == plusFillPie;
        const qint64 at = fill ? 4 : 0;
        if (!d.has(at, 8 + rectBytes) || (!fill && !needPen()))
            return skip();
        QPainterPath path;
        addArc(path, rectAt(d, at + 8, compressed), floatAt(d, at), floatAt(d, at + 4), type != plusDrawArc);
        // Counted from the finished path, since the record holds angles and not points.
        if (!countPoints(path.elementCount()))
            return false;
        if (!fill)
            return strokeWorld(path, *pen);
        const std::optional<Brush> brush = brushOf(flags, d.u32le(0));
        return brush ? fillWorld(path, *brush) : skip();
    }
    case plusFillPath: {
        const QPainterPath *path = m_objects.get<QPainterPath>(flags & 0xFF);
        const std::optional<Brush> brush = brushOf(flags, d.u32le(0));
        if (!path || !brush || !d.has(0, 4))
            return skip();
        if (!countPoints(path->elementCount()))
            return false;
        return fillWorld(*path, *brush);
    }
    case plusDrawPath: {
        const QPainterPath *path = m_objects.get<QPainterPath>(flags & 0xFF);
        // The flags name the path here, so the pen comes from the data and the `pen` looked up
        // above is not used.
        const Pen *p = m_objects.get<Pen>(d.u32le(0));
        if (!path || !p || !d.has(0, 4))
            return skip();
        if (!countPoints(path->elementCount()))
            return false;
        return strokeWorld(*path, *p);
    }
    case plusFillRegion: {
        const RegionData *region = m_objects.get<RegionData>(flags & 0xFF);
        const std::optional<Brush> brush = brushOf(flags, d.u32le(0));
        if (!region || !brush || !d.has(0, 4))
            return skip();
        const QTransform t = toOutput();
        double work = 0;
        // The region is built directly in output pixels, and the work of building it is spent even
        // if no path comes back.
        const std::optional<QPainterPath> output = regionPath(*region, t, everything(), &work);
        if (!spend(work))
            return false;
        if (!output)
            return skip();
        if (!countPoints(output->elementCount()))
            return false;
        OutputBrush b = outputBrush(*brush, t);
        return fillOutput(*output, b);
    }
    case plusClear: {
        if (!d.has(0, 4))
            return skip();
        QPainterPath all;
        // The whole output is filled through fillOutput, so a clip still limits a clear.
        all.addRect(everything());
        OutputBrush b;
        b.brush = QBrush(colorAt(d, 0));
        return fillOutput(all, b);
    }
    default:
        return skip();
    }
}

// Places part of a bitmap either in a rectangle or on a parallelogram. Both forms end as one
// matrix, so the checks, the cost and the drawing are shared.
bool Player::playImage(quint16 type, quint16 flags, const ByteReader &d)
{
    const bool compressed = flags & flag::compressed;
    const Image *image = m_objects.get<Image>(flags & 0xFF);
    if (image && image->metafile) {
        // A metafile inside another is not drawn: the note says it was left out.
        ++m_metafileImages;
        return true;
    }
    if (!image || image->bitmap.isNull() || !d.has(0, 24))
        return skip();
    const QImage &bitmap = image->bitmap;
    QRectF src = rectAt(d, 8, false);
    src = src.intersected(QRectF(bitmap.rect()));
    // An empty source is refused before its width and height are used as divisors.
    if (src.width() <= 0 || src.height() <= 0)
        return skip();
    // The transform taking the source rectangle (image pixels) onto its place in world units.
    QTransform place;
    if (type == plusDrawImage) {
        const qint64 rectBytes = compressed ? 8 : 16;
        if (!d.has(24, rectBytes))
            return skip();
        const QRectF dst = rectAt(d, 24, compressed);
        // Applied from left to right: source to origin, scale, move to target. With the source at
        // x = 10 and 100 wide, and the target at x = 200 and 50 wide, pixel 30 goes to 20, then
        // 10, then 210.
        place = QTransform::fromTranslate(-src.x(), -src.y())
            * QTransform::fromScale(dst.width() / src.width(), dst.height() / src.height())
            * QTransform::fromTranslate(dst.x(), dst.y());
    } else {
        const quint32 count = d.u32le(24);
        std::vector<QPointF> p;
        if (count != 3 || !readPoints(d, 28, d.size(), count, { compressed, (flags & flag::relative) != 0 }, p))
            return skip();
        // Upper left, upper right and lower left corners: a parallelogram.
        const QPointF ux = (p[1] - p[0]) / src.width(), uy = (p[2] - p[0]) / src.height();
        // ux and uy are the steps in world units for one image pixel to the right and one down, so
        // the matrix carries skew and rotation as well as scale.
        place = QTransform(ux.x(), ux.y(), uy.x(), uy.y(), 0, 0);
        place = QTransform::fromTranslate(-src.x(), -src.y()) * place * QTransform::fromTranslate(p[0].x(), p[0].y());
    }
    const QTransform t = place * toOutput();
    // Entries that are not finite or are huge are refused before the matrix is used to map or draw
    // anything.
    for (const double v : { t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy() }) {
        if (!std::isfinite(v) || std::abs(v) > 1e7)
            return skip();
    }
    // A determinant near zero means the image has collapsed to a line or a point.
    if (std::abs(t.determinant()) < 1e-12)
        return skip();
    // What Qt pays: the pixels it writes (the visible part of the placed image) and reads.
    const QRectF placed = t.mapRect(src).intersected(QRectF(QPointF(0, 0), QSizeF(m_out)));
    // For 100 x 100 visible pixels from a 400 x 400 source this is 20000 + 40000 = 60000. A source
    // much larger than its place thus still costs something.
    double work = std::max(0.0, placed.width()) * std::max(0.0, placed.height()) * 2 + src.width() * src.height() / 4;
    if (m_state.clip)
        work += m_cost.fill(*m_state.clip);
    if (!spend(work))
        return false;
    if (placed.isEmpty() || !m_painter)
        return true;
    begin();
    // Set after begin, so the clip stays in output pixels and only the image is transformed.
    m_painter->setTransform(t);
    // Source and target are the same rectangle because the matrix already does all the placing.
    m_painter->drawImage(src, bitmap, src);
    m_painter->restore();
    return true;
}

} // namespace tessik::decoding::emfplus
