// SPDX-License-Identifier: MIT
// Playing an enhanced metafile: the drawing loop, the state and mapping records, shapes and
// paths. Objects are in objects.cpp; text, bitmaps, regions and clipping in raster.cpp.

#include "emfplus/emfplusplayer.h"
#include "playback.h"
#include "records.h"

#include <QPolygonF>

#include <cmath>
#include <cstring>

namespace tessik::decoding {

using namespace emf;

// The frame and limits go to gdi::drawMetafile, which hands the callback an engine; the callback
// then plays m_records in order, each record going either to the EMF+ player or to Playback. Both
// draw through that one engine, so state set by one is there for the other. The notes on what was
// left out are added to the report once drawing has returned.
DrawReport EmfPicture::draw(QPainter &painter, QSize size, double budget, const DrawStop *stop) const
{
    // unitsPerInch is the device's pixels per millimetre times 25.4: 1000 pixels over 250 mm are 4
    // a millimetre, so 101.6 units an inch.
    gdi::Frame frame;
    frame.left = m_deviceFrame.left();
    frame.top = m_deviceFrame.top();
    frame.width = m_deviceFrame.width();
    frame.height = m_deviceFrame.height();
    // The fixed mapping modes count in units of the reference device's millimetres.
    frame.unitsPerInch = m_header.device.width() / m_header.millimeters.width() * 25.4;
    // Declared outside the callback because the EMF+ player lives inside it and is gone by the
    // time the notes are written.
    qint64 metafileImages = 0;
    DrawReport report
        = gdi::drawMetafile(painter, size, frame, 16, { maxEmfObjects, maxEmfPoints, maxEmfSaveDepth }, budget, stop,
                            [this, &painter, size, &metafileImages](gdi::Engine &engine) {
                                Playback playback(engine);
                                // A file of EMF+ only draws its EMF+ records; the plain records among them (those
                                // after a GetDC) are drawn in their turn.
                                std::optional<emfplus::Player> plus;
                                // Otherwise `plus` stays empty and EMF+ comments fall through to
                                // Playback, which counts them and draws nothing, so a file holding
                                // both forms of a drawing is not drawn twice.
                                if (m_emfPlusOnly)
                                    plus.emplace(engine, &painter, size, m_deviceFrame);
                                const ByteReader file(m_bytes);
                                for (const Record &record : m_records) {
                                    // The view is cut to one record, so offsets count from its
                                    // type field: type at 0, size at 4, the first value at 8. A
                                    // damaged offset or count cannot reach into the next record.
                                    const ByteReader bytes(file.view(record.offset, record.size));
                                    if (plus && record.type == emrComment && emfplus::isEmfPlusComment(bytes)) {
                                        if (!plus->playComment(bytes))
                                            break;
                                        continue;
                                    }
                                    if (!playback.play(record.type, bytes))
                                        break;
                                }
                                // Reached after a `break` too, since that leaves just the record
                                // loop, so a drawing that stopped early still reports its count.
                                if (plus)
                                    metafileImages = plus->metafileImagesLeftOut();
                            });
    if (metafileImages == 1)
        report.leftOut << QStringLiteral("a metafile inside one of its EMF+ images was left out");
    else if (metafileImages > 1)
        report.leftOut
            << QStringLiteral("%1 metafiles inside its EMF+ images were left out").arg(gdi::grouped(metafileImages));
    // Without their header the EMF+ records cannot be told apart from a dual file's copy of the
    // plain drawing, so only the plain records are drawn; the note keeps a file that is all
    // EMF+ from coming out blank without a word.
    if (m_emfPlusHeaderless && m_emfPlus == 1)
        report.leftOut << QStringLiteral("an EMF+ record without the EMF+ header was left out");
    else if (m_emfPlusHeaderless && m_emfPlus > 1)
        report.leftOut
            << QStringLiteral("%1 EMF+ records without the EMF+ header were left out").arg(gdi::grouped(m_emfPlus));
    return report;
}

namespace emf {

namespace {

// Copies the bits instead of converting the number: 0x3F800000 becomes 1.0. NaN and infinity come
// through unchanged, so callers test with isfinite before they use the value.
float floatAt(const Record &r, qint64 pos)
{
    const quint32 bits = r.u32le(pos);
    float v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// An XFORM at `pos`: eM11, eM12, eM21, eM22, eDx, eDy (the same order as QTransform's).
std::optional<QTransform> transformAt(const Record &r, qint64 pos)
{
    // One bad number rejects the whole matrix. isfinite is needed beside the range test because a
    // comparison with NaN is false and would let it pass.
    double v[6];
    for (int i = 0; i < 6; ++i) {
        v[i] = floatAt(r, pos + 4 * i);
        if (!std::isfinite(v[i]) || std::abs(v[i]) > 1e9)
            return std::nullopt;
    }
    // The determinant is eM11 * eM22 - eM12 * eM21: 2, 0, 0, 3 gives 6 and is kept, while 1, 2, 2,
    // 4 gives 0 and is refused, as it puts the whole plane on a line and has no inverse.
    const QTransform t(v[0], v[1], v[2], v[3], v[4], v[5]);
    // GDI refuses transforms that collapse the plane.
    if (std::abs(t.determinant()) < 1e-12)
        return std::nullopt;
    return t;
}

} // namespace

Playback::Playback(gdi::Engine &engine)
    : m_engine(engine)
{
}

// Sorts the record to its handler by type. A handler's false ends the whole drawing, so a record
// that is merely damaged or unsupported is skipped with true and the next one still plays.
bool Playback::play(quint32 type, const Record &r)
{
    if (m_engine.stopped() || m_engine.stopAsked())
        return false;
    // Counted before the switch, so the end record and the types that draw nothing count as well.
    m_engine.countRecord();
    bool go = true;
    switch (type) {
    case emrEof:
        return false;
    case emrComment: // EMF+ records and other comments: counted when read, not drawn
    case emrSetMapperFlags:
    case emrSetStretchBltMode:
    case emrSetColorAdjustment:
    case emrSetMetaRgn:
    case emrSetBrushOrgEx:
    case emrSetMiterLimit:
    case emrRealizePalette:
    case emrSetIcmMode:
    case emrSetLayout:
    case emrSetTextJustification:
    case emrFlattenPath:
    case emrWidenPath:
        break;
    case emrSetBkMode:
    case emrSetPolyFillMode:
    case emrSetRop2:
    case emrSetTextAlign:
    case emrSetTextColor:
    case emrSetBkColor:
    case emrSetMapMode:
    case emrSetWindowExtEx:
    case emrSetWindowOrgEx:
    case emrSetViewportExtEx:
    case emrSetViewportOrgEx:
    case emrScaleViewportExtEx:
    case emrScaleWindowExtEx:
    case emrSaveDc:
    case emrRestoreDc:
    case emrSetWorldTransform:
    case emrModifyWorldTransform:
    case emrSetArcDirection:
    case emrMoveToEx:
        go = playState(type, r);
        break;
    case emrBeginPath:
    case emrEndPath:
    case emrCloseFigure:
    case emrFillPath:
    case emrStrokeAndFillPath:
    case emrStrokePath:
    case emrSelectClipPath:
    case emrAbortPath:
        go = playPath(type, r);
        break;
    case emrSelectObject:
    case emrCreatePen:
    case emrExtCreatePen:
    case emrCreateBrushIndirect:
    case emrCreateDibPatternBrushPt:
    case emrCreateMonoBrush:
    case emrExtCreateFontIndirectW:
    case emrCreatePalette:
    case emrSetPaletteEntries:
    case emrResizePalette:
    case emrSelectPalette:
    case emrDeleteObject:
        go = playObject(type, r);
        break;
    case emrExtTextOutA:
    case emrExtTextOutW:
    case emrPolyTextOutA:
    case emrPolyTextOutW:
        go = playText(type, r);
        break;
    case emrBitBlt:
    case emrStretchBlt:
    case emrMaskBlt:
    case emrSetDiBitsToDevice:
    case emrStretchDiBits:
    case emrAlphaBlend:
    case emrGradientFill:
    case emrTransparentBlt:
        go = playBitmap(type, r);
        break;
    case emrIntersectClipRect:
    case emrExcludeClipRect:
    case emrOffsetClipRgn:
    case emrExtSelectClipRgn:
    case emrFillRgn:
    case emrFrameRgn:
    case emrInvertRgn:
    case emrPaintRgn:
        go = playRegion(type, r);
        break;
    // Whatever is not listed above lands here, unknown types included; playShape skips those it
    // does not know.
    default:
        go = playShape(type, r);
        break;
    }
    // Many engine calls return nothing, and their handlers answer true regardless, so a stop
    // raised inside one is picked up here.
    return go && !m_engine.stopped();
}

// There are no size checks here apart from the one in worldTransform: a field missing from a short
// record reads as 0 and is applied as such. SaveDC alone can end playing, when the engine refuses
// another level.
bool Playback::playState(quint32 type, const Record &r)
{
    gdi::DcState &dc = m_engine.dc();
    switch (type) {
    case emrSetBkMode:
        m_engine.setBkMode(coord(r, 8));
        break;
    case emrSetPolyFillMode:
        m_engine.setPolyFillMode(coord(r, 8));
        break;
    case emrSetRop2:
        m_engine.setRop2(coord(r, 8));
        break;
    case emrSetTextAlign:
        dc.textAlign = int(r.u32le(8) & 0xFFFF);
        break;
    case emrSetTextColor:
        dc.textColor = m_engine.color(r.u32le(8));
        break;
    case emrSetBkColor:
        dc.bkColor = m_engine.color(r.u32le(8));
        break;
    case emrSetMapMode:
        m_engine.setMapMode(coord(r, 8));
        break;
    case emrSetWindowExtEx:
        m_engine.setWindowExt(coord(r, 8), coord(r, 12));
        break;
    case emrSetWindowOrgEx:
        m_engine.setWindowOrg(coord(r, 8), coord(r, 12), false);
        break;
    case emrSetViewportExtEx:
        m_engine.setViewportExt(coord(r, 8), coord(r, 12));
        break;
    case emrSetViewportOrgEx:
        m_engine.setViewportOrg(coord(r, 8), coord(r, 12), false);
        break;
    case emrScaleViewportExtEx:
    case emrScaleWindowExtEx:
        // The flag is true for the window extent and false for the viewport's; the four numbers
        // follow in the record's order.
        m_engine.scaleExtent(type == emrScaleWindowExtEx, coord(r, 8), coord(r, 12), coord(r, 16), coord(r, 20));
        break;
    case emrSaveDc:
        if (!m_engine.saveDc())
            return false;
        break;
    case emrRestoreDc:
        // Signed on purpose: in GDI a negative number counts back from the latest save, so -1
        // restores the last one.
        m_engine.restoreDc(coord(r, 8));
        break;
    case emrSetWorldTransform:
    case emrModifyWorldTransform:
        worldTransform(type, r);
        break;
    case emrSetArcDirection:
        m_engine.dc().arcClockwise = coord(r, 8) == 2; // AD_CLOCKWISE
        break;
    case emrMoveToEx:
        // The engine's position and the path's are moved together, since later shapes start from
        // m_path while a path is open and from dc().cp otherwise.
        m_engine.moveTo(coord(r, 8), coord(r, 12));
        if (inPath())
            m_path.moveTo(coord(r, 8), coord(r, 12));
        break;
    default:
        break;
    }
    return true;
}

void Playback::worldTransform(quint32 type, const Record &r)
{
    // 8 bytes of type and size plus six 4-byte floats make 32. The mode of a modify record comes
    // after them, at byte 32.
    if (r.size() < 32)
        return m_engine.skip();
    // Handled before the matrix is read, because this mode ignores it and a matrix that
    // transformAt would refuse must not get the record skipped.
    if (type == emrModifyWorldTransform && r.u32le(32) == quint32(mwtIdentity))
        return m_engine.setWorldTransform(QTransform());
    const std::optional<QTransform> x = transformAt(r, 8);
    if (!x)
        return m_engine.skip();
    const QTransform &current = m_engine.dc().world;
    if (type == emrSetWorldTransform)
        return m_engine.setWorldTransform(*x);
    // QTransform products apply the left factor first. With a shift by 10 in the record and a
    // current scale of 2, x = 1 becomes (1 + 10) * 2 = 22 for a left multiply and 1 * 2 + 10 = 12
    // for a right one.
    switch (r.u32le(32)) {
    case mwtLeftMultiply: // the new transform applies first, then the current one
        return m_engine.setWorldTransform(*x * current);
    case mwtRightMultiply:
        return m_engine.setWorldTransform(current * *x);
    case mwtSet:
        return m_engine.setWorldTransform(*x);
    default:
        return m_engine.skip();
    }
}

// ---------------------------------------------------------------------------------------------
// Shapes

bool Playback::points(const Record &r, qint64 at, quint32 count, bool small, std::vector<QPoint> &out) const
{
    const qint64 size = small ? 4 : 8;
    // This must come before the reserve: the count is the file's own claim, and once it passes,
    // the memory asked for is bounded by the record's real size. The product is taken in 64 bits
    // so that a large count cannot wrap. On failure `out` is left as it was.
    if (!r.has(at, qint64(count) * size))
        return false;
    out.clear();
    out.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        const qint64 p = at + qint64(i) * size;
        // 16-bit values need no clamping, as they lie far inside coord's range.
        out.emplace_back(small ? r.i16le(p) : coord(r, p), small ? r.i16le(p + 2) : coord(r, p + 4));
    }
    return true;
}

// Called before anything is joined to the open path. An empty QPainterPath would start its first
// line at 0,0, so it is first moved to the engine's current position.
QPointF Playback::pathStart()
{
    if (m_path.elementCount() == 0)
        m_path.moveTo(m_engine.dc().cp);
    return m_path.currentPosition();
}

bool Playback::playShape(quint32 type, const Record &r)
{
    // The QRect made here counts its right and bottom edges as inside, so 10 to 20 is 11 wide. The
    // path branch below therefore builds a QRectF from the raw corners, which is 10 wide.
    const auto box = [&r] { return QRect(QPoint(coord(r, 8), coord(r, 12)), QPoint(coord(r, 16), coord(r, 20))); };
    if (isPointListShape(type))
        return poly(type, r);
    if (isPointListsShape(type))
        return polyPoly(type, r);
    switch (type) {
    case emrPolyDraw:
    case emrPolyDraw16:
        return polyDraw(type, r);
    case emrArc:
    case emrArcTo:
    case emrChord:
    case emrPie:
        return arc(type, r);
    case emrAngleArc:
        return angleArc(r);
    case emrLineTo:
        if (r.size() < 16)
            return skipRecord();
        if (inPath()) {
            // The order matters: the start must exist before the line is added. The engine's
            // position follows along, so drawing goes on from the line's end once the path is
            // closed or dropped.
            pathStart();
            m_path.lineTo(coord(r, 8), coord(r, 12));
            m_engine.moveTo(coord(r, 8), coord(r, 12));
            return true;
        }
        return m_engine.lineTo(coord(r, 8), coord(r, 12));
    case emrRectangle:
    case emrEllipse:
    case emrRoundRect: {
        if (r.size() < (type == emrRoundRect ? 32 : 24))
            return skipRecord();
        const QRect b = box();
        if (inPath()) {
            // normalized() accepts corners given in either order. The record holds the full width
            // and height of the corner ellipse, while Qt takes radii, hence the halves: 20 becomes
            // 10.
            const QRectF f = QRectF(QPointF(b.left(), b.top()), QPointF(coord(r, 16), coord(r, 20))).normalized();
            if (type == emrRectangle)
                m_path.addRect(f);
            else if (type == emrEllipse)
                m_path.addEllipse(f);
            else
                m_path.addRoundedRect(f, std::abs(coord(r, 24)) / 2.0, std::abs(coord(r, 28)) / 2.0);
            return true;
        }
        if (type == emrRectangle)
            return m_engine.rectangle(coord(r, 8), coord(r, 12), coord(r, 16), coord(r, 20));
        if (type == emrEllipse)
            return m_engine.ellipse(coord(r, 8), coord(r, 12), coord(r, 16), coord(r, 20));
        return m_engine.roundRect(coord(r, 8), coord(r, 12), coord(r, 16), coord(r, 20), coord(r, 24), coord(r, 28));
    }
    // Neither pixels nor flood fills look at inPath(): they go to the engine at once even while a
    // path is being built.
    case emrSetPixelV:
        if (r.size() < 20)
            return skipRecord();
        m_engine.setPixel(coord(r, 8), coord(r, 12), m_engine.color(r.u32le(16)));
        return true;
    case emrExtFloodFill:
        if (r.size() < 24)
            return skipRecord();
        m_engine.floodFill(coord(r, 8), coord(r, 12), m_engine.color(r.u32le(16)), coord(r, 20));
        return true;
    default:
        // Not drawn: printer escapes, OpenGL, colour management, gradient fills, glyph text,
        // parallelogram blits, types the format does not define.
        m_engine.skip();
        return true;
    }
}

// The poly records: bounds (16 bytes), a point count and the points.
bool Playback::poly(quint32 type, const Record &r)
{
    const bool small = type >= emrPolyBezier16;
    // The 16-bit types are numbered in the same order as the 32-bit ones, so shifting by the
    // distance between the two Bezier types gives the 32-bit twin, and the code below compares
    // with one set of names.
    const quint32 base = small ? type - emrPolyBezier16 + emrPolyBezier : type;
    std::vector<QPoint> pts;
    if (!points(r, 28, r.u32le(24), small, pts))
        return skipRecord();
    const bool fromCurrent = base == emrPolyBezierTo || base == emrPolylineTo;
    const bool bezier = base == emrPolyBezier || base == emrPolyBezierTo;
    if (!bezier && !fromCurrent && !inPath())
        return m_engine.polygon(pts, base == emrPolygon);

    QPainterPath path;
    // Everything below draws into `target`, which is the open path or a local one; just the local
    // one is stroked at the end.
    QPainterPath &target = inPath() ? m_path : path;
    size_t next = 0;
    if (fromCurrent) {
        if (inPath())
            pathStart();
        else
            path.moveTo(m_engine.dc().cp);
    } else if (!pts.empty()) {
        // Without a current position to start from, the first point is the start and is used up: a
        // PolyBezier of 7 points is one start and two curves, whereas PolyBezierTo needs 6 for the
        // same two.
        target.moveTo(pts[0]);
        next = 1;
    }
    if (bezier) {
        // One or two points left over make no curve. The bound is written as a sum because size()
        // - 3 would wrap around for a shorter list.
        for (; next + 3 <= pts.size(); next += 3)
            target.cubicTo(pts[next], pts[next + 1], pts[next + 2]);
    } else {
        for (; next < pts.size(); ++next)
            target.lineTo(pts[next]);
    }
    if (base == emrPolygon)
        target.closeSubpath();
    if (fromCurrent && !pts.empty())
        m_engine.moveTo(pts.back().x(), pts.back().y());
    if (inPath())
        return true;
    // The two flags are fill and stroke, as playPath passes them, so an open shape is stroked and
    // not filled.
    return m_engine.drawLogicalPath(path, false, true);
}

// The poly-poly records: bounds, the number of shapes, the number of points, each shape's
// count, the points.
bool Playback::polyPoly(quint32 type, const Record &r)
{
    const bool small = type >= emrPolyBezier16;
    const bool closed = type == emrPolyPolygon || type == emrPolyPolygon16;
    const quint32 shapes = r.u32le(24);
    const quint32 total = r.u32le(28);
    if (!r.has(32, qint64(shapes) * 4))
        return skipRecord();
    std::vector<int> counts;
    counts.reserve(shapes);
    // Summed in 64 bits: counts of 0x80000000 and 0x80000003 would wrap to 3 in 32 bits and could
    // match a small total.
    qint64 sum = 0;
    for (quint32 i = 0; i < shapes; ++i) {
        const quint32 n = r.u32le(32 + qint64(i) * 4);
        sum += n;
        counts.push_back(int(std::min<quint32>(n, total)));
    }
    std::vector<QPoint> pts;
    // The equality is what keeps pts[next] in range below: counts of 3 and 4 need a total of 7
    // exactly. It also means that the clamp to `total` above changes no count of a record that is
    // drawn.
    if (sum != qint64(total) || !points(r, 32 + qint64(shapes) * 4, total, small, pts))
        return skipRecord();
    if (closed && !inPath())
        return m_engine.polyPolygon(counts, pts);
    QPainterPath path;
    QPainterPath &target = inPath() ? m_path : path;
    size_t next = 0;
    for (const int n : counts) {
        for (int k = 0; k < n; ++k, ++next) {
            if (k == 0)
                target.moveTo(pts[next]);
            else
                target.lineTo(pts[next]);
        }
        // A shape of no points must not close, or it would act on the figure before it.
        if (closed && n > 0)
            target.closeSubpath();
    }
    if (inPath())
        return true;
    return m_engine.drawLogicalPath(path, false, true);
}

// PolyDraw: points and a type byte for each (move, line, Bezier, and a flag closing the figure).
bool Playback::polyDraw(quint32 type, const Record &r)
{
    const bool small = type == emrPolyDraw16;
    const quint32 count = r.u32le(24);
    std::vector<QPoint> pts;
    if (!points(r, 28, count, small, pts) || !r.has(28 + qint64(count) * (small ? 4 : 8), count))
        return skipRecord();
    const qint64 typesAt = 28 + qint64(count) * (small ? 4 : 8);
    QPainterPath path;
    QPainterPath &target = inPath() ? m_path : path;
    // The same start as pathStart() gives, but for whichever path is the target, in case the first
    // type byte is a line or a curve.
    if (target.elementCount() == 0)
        target.moveTo(m_engine.dc().cp);
    for (quint32 i = 0; i < count; ++i) {
        const quint8 t = r.u8(typesAt + i);
        // The mask drops the closing flag: 0x03, a line that closes its figure, becomes 0x02 and
        // takes the default branch.
        switch (t & 0x06) {
        case 0x06: // PT_MOVETO
            target.moveTo(pts[i]);
            break;
        case 0x04: // PT_BEZIERTO: three points
            if (i + 2 < count) {
                target.cubicTo(pts[i], pts[i + 1], pts[i + 2]);
                // Together with the loop's own step this passes all three points. The closing flag
                // below is then read from the third point's type byte, where the curve ends.
                i += 2;
            }
            break;
        default: // PT_LINETO
            target.lineTo(pts[i]);
            break;
        }
        if (r.u8(typesAt + i) & 0x01) // PT_CLOSEFIGURE
            target.closeSubpath();
    }
    if (!pts.empty())
        m_engine.moveTo(pts.back().x(), pts.back().y());
    if (inPath())
        return true;
    return m_engine.drawLogicalPath(path, false, true);
}

// Arc, ArcTo, Chord and Pie: the box and the two radial points. GDI goes counter-clockwise
// unless SetArcDirection asked for clockwise, which is the same arc from the end point back.
bool Playback::arc(quint32 type, const Record &r)
{
    if (r.size() < 40)
        return skipRecord();
    const int l = coord(r, 8), t = coord(r, 12), rr = coord(r, 16), b = coord(r, 20);
    QPoint start(coord(r, 24), coord(r, 28)), end(coord(r, 32), coord(r, 36));
    if (m_engine.dc().arcClockwise)
        std::swap(start, end);
    if (!inPath() && type != emrArcTo) {
        const auto kind = type == emrPie ? gdi::Engine::ArcKind::Pie
            : type == emrChord           ? gdi::Engine::ArcKind::Chord
                                         : gdi::Engine::ArcKind::Arc;
        return m_engine.arc(kind, l, t, rr, b, start.x(), start.y(), end.x(), end.y());
    }
    // In a path, or from the current position: the arc in logical units. GDI goes
    // counter-clockwise on the output, which is clockwise in logical units when the mapping
    // flips one axis.
    const QRectF box = QRectF(QPointF(l, t), QPointF(rr, b)).normalized();
    // A box without area draws nothing, and returning here keeps the angle below from dividing by
    // zero.
    if (box.width() <= 0 || box.height() <= 0)
        return true;
    const QPointF c = box.center();
    const bool flipped = m_engine.scaleX() * m_engine.scaleY() < 0;
    // Dividing by the box's sides turns the ellipse into a circle, as Qt's arc angles expect; y is
    // negated because they grow upwards while y grows downwards. In a box of 200 by 100, its top
    // right corner is 0.5, 0.5 from the centre, so 45 degrees and not 26.6.
    const auto angle = [&](QPointF p) {
        return std::atan2(-(p.y() - c.y()) / box.height(), (p.x() - c.x()) / box.width()) * 180.0 / M_PI;
    };
    const double from = angle(start);
    // From 90 to 0 degrees the difference is -90, which the loop lifts to 270, the long way round
    // counter-clockwise. Flipped, it is 90 and is negated afterwards, so Qt runs clockwise. Equal
    // angles give a full 360.
    double sweep = flipped ? from - angle(end) : angle(end) - from;
    while (sweep <= 1e-9)
        sweep += 360;
    while (sweep > 360)
        sweep -= 360;
    if (flipped)
        sweep = -sweep;
    QPainterPath path;
    QPainterPath &target = inPath() ? m_path : path;
    if (type == emrArcTo) {
        if (inPath())
            pathStart();
        else
            target.moveTo(m_engine.dc().cp);
        // The arc's first point is worked out on a scratch path, because arcMoveTo on the target
        // would begin a new figure instead of joining the line to it.
        QPainterPath probe;
        probe.arcMoveTo(box, from);
        target.lineTo(probe.currentPosition());
    } else if (type == emrPie) {
        // arcTo joins the centre to the arc's start with a line, and closing the figure adds the
        // other radius.
        target.moveTo(c);
    } else {
        target.arcMoveTo(box, from);
    }
    target.arcTo(box, from, sweep);
    if (type == emrPie || type == emrChord)
        target.closeSubpath();
    // Of the four shapes, ArcTo alone moves the current position. The engine takes whole units, so
    // the end is rounded.
    if (type == emrArcTo)
        m_engine.moveTo(int(std::lround(target.currentPosition().x())), int(std::lround(target.currentPosition().y())));
    if (inPath())
        return true;
    return m_engine.drawLogicalPath(path, false, true);
}

// AngleArc: a line from the current position to the start of an arc around a centre.
bool Playback::angleArc(const Record &r)
{
    if (r.size() < 28)
        return skipRecord();
    const QPointF c(coord(r, 8), coord(r, 12));
    const double radius = r.u32le(16);
    const double start = floatAt(r, 20), sweep = floatAt(r, 24);
    // The two angles are raw floats and may be NaN or infinite. The radius is unsigned and does
    // not pass through coord, so it has a limit of its own.
    if (!std::isfinite(start) || !std::isfinite(sweep) || radius > 1e8)
        return skipRecord();
    const bool flipped = m_engine.scaleX() * m_engine.scaleY() < 0;
    const QRectF box(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius);
    QPainterPath path;
    QPainterPath &target = inPath() ? m_path : path;
    if (inPath())
        pathStart();
    else
        target.moveTo(m_engine.dc().cp);
    // When the mapping mirrors one axis, start and sweep both change sign, so the arc keeps its
    // direction on the output.
    const double from = flipped ? -start : start;
    QPainterPath probe;
    probe.arcMoveTo(box, from);
    target.lineTo(probe.currentPosition());
    // A finite sweep can still be enormous, so it is held to ten turns either way: 5000 degrees
    // become 3600.
    target.arcTo(box, from, std::clamp(flipped ? -sweep : sweep, -3600.0, 3600.0));
    m_engine.moveTo(int(std::lround(target.currentPosition().x())), int(std::lround(target.currentPosition().y())));
    if (inPath())
        return true;
    return m_engine.drawLogicalPath(path, false, true);
}

// ---------------------------------------------------------------------------------------------
// Paths

bool Playback::playPath(quint32 type, const Record &r)
{
    switch (type) {
    case emrBeginPath:
        // Beginning again while a path is open drops what was gathered so far.
        m_pathOpen = true;
        m_path = QPainterPath();
        return true;
    case emrEndPath:
        // The path itself stays in m_path, where a later fill, stroke or clip record finds it.
        m_pathOpen = false;
        return true;
    case emrCloseFigure:
        if (m_pathOpen)
            m_path.closeSubpath();
        return true;
    case emrAbortPath:
        m_pathOpen = false;
        m_path = QPainterPath();
        return true;
    case emrSelectClipPath:
        m_pathOpen = false;
        m_engine.clipToLogicalPath(m_path, coord(r, 8));
        m_path = QPainterPath();
        return true;
    default: {
        // Filling or stroking ends the path's definition and uses it up.
        m_pathOpen = false;
        // The exchange leaves an empty path behind, so a second fill or stroke without a new path
        // draws nothing.
        const QPainterPath path = std::exchange(m_path, QPainterPath());
        if (path.isEmpty())
            return true;
        // StrokePath gives false and true, FillPath true and false, StrokeAndFillPath true for
        // both.
        return m_engine.drawLogicalPath(path, type != emrStrokePath, type != emrFillPath);
    }
    }
}

} // namespace emf

} // namespace tessik::decoding
