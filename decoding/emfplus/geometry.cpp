// SPDX-License-Identifier: MIT
// Point lists, path objects, curves and arcs, and region trees of EMF+.

#include "geometry.h"

#include "records.h"

#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace tessik::decoding::emfplus {

namespace {

// One coordinate of a relative point: 7 bits in one byte (the high bit clear) or 15 bits in two
// (the high bit set, the rest big-endian), signed.
bool relativeValue(const ByteReader &r, qint64 &at, qint64 end, int &value)
{
    if (at >= end || !r.has(at, 1))
        return false;
    const quint8 b0 = r.u8(at);
    if (!(b0 & 0x80)) {
        // Bit 6 is the sign of the short form, so it holds -64 to 63: 0x7F is 127 - 128 = -1, and
        // 0x40 is 64 - 128 = -64.
        value = (b0 & 0x40) ? int(b0 & 0x7F) - 0x80 : int(b0 & 0x7F);
        at += 1;
        return true;
    }
    if (at + 2 > end || !r.has(at, 2))
        return false;
    // The long form holds -16384 to 16383, with bit 14 as the sign: the bytes 0xFF 0xFE give
    // 0x7FFE, and less 0x8000 that is -2.
    const int v = (int(b0 & 0x7F) << 8) | r.u8(at + 1);
    value = (v & 0x4000) ? v - 0x8000 : v;
    at += 2;
    return true;
}

// The most elements one side of a path combination may have: Qt's path clipper pays for every
// pair of edges.
constexpr int maxCombinedElements = 8000;
// Nodes are read by recursion, so the depth bounds the stack a nested region can use; the node
// count bounds the whole tree, however it is shaped.
constexpr int maxRegionDepth = 256;
constexpr int maxRegionNodes = 1024;

constexpr quint32 nodeAnd = 1, nodeUnion = 2, nodeXor = 3, nodeExclude = 4, nodeComplement = 5;
constexpr quint32 nodeRect = 0x10000000, nodePath = 0x10000001, nodeEmpty = 0x10000002, nodeInfinite = 0x10000003;

// Reads a region tree in the order it is stored: a combining node, then its whole left side, then
// its whole right side. `at` is shared by the recursion and must stand just past a node's data
// when that node returns, or the next sibling is read from the wrong place. `nodes` and `elements`
// add up over the whole walk, so one walk serves one region.
struct RegionWalk
{
    const ByteReader &r;
    const QTransform &toOutput;
    const QRectF &everything;
    int nodes = 0;
    double elements = 0;

    std::optional<QPainterPath> node(qint64 &at, int depth)
    {
        // The root has depth 0. The count goes up before it is compared, so node 1024 is still
        // read and node 1025 makes the whole region fail.
        if (depth > maxRegionDepth || ++nodes > maxRegionNodes || !r.has(at, 4))
            return std::nullopt;
        const quint32 type = r.u32le(at);
        at += 4;
        switch (type) {
        case nodeRect: {
            if (!r.has(at, 16))
                return std::nullopt;
            const QRectF rect = rectAt(r, at, false);
            at += 16;
            QPainterPath p;
            // Mapped as a polygon, not as a rectangle: under a rotation or shear the result is a
            // parallelogram, which a QRectF could only bound.
            p.addPolygon(toOutput.map(QPolygonF(rect)));
            p.closeSubpath();
            return p;
        }
        case nodePath: {
            const qint64 length = r.i32le(at);
            at += 4;
            // A path starts with a 12-byte header, so a shorter length cannot hold one; this also
            // refuses negative lengths.
            if (length < 12 || !r.has(at, length))
                return std::nullopt;
            const std::optional<QPainterPath> path = readPath(r, at, at + length, maxCombinedElements);
            // Moves on by the stated length, not by what readPath consumed, so padding after the
            // path does not shift the nodes that follow.
            at += length;
            if (!path)
                return std::nullopt;
            return mapClamped(*path, toOutput);
        }
        case nodeEmpty:
            return QPainterPath();
        case nodeInfinite: {
            QPainterPath p;
            p.addRect(everything);
            return p;
        }
        case nodeAnd:
        case nodeUnion:
        case nodeXor:
        case nodeExclude:
        case nodeComplement: {
            const std::optional<QPainterPath> left = node(at, depth + 1);
            if (!left)
                return std::nullopt;
            const std::optional<QPainterPath> right = node(at, depth + 1);
            if (!right)
                return std::nullopt;
            // Checked at each combination and not only at the leaves, because the result of one
            // combination is an operand of the next and may have grown.
            if (left->elementCount() > maxCombinedElements || right->elementCount() > maxCombinedElements)
                return std::nullopt;
            // Counted before the clipper runs. Two operands of 5 elements each add 10, which
            // regionPath reports as 10 * 250 = 2500 units of work.
            elements += double(left->elementCount()) + double(right->elementCount());
            switch (type) {
            case nodeAnd:
                return left->intersected(*right);
            case nodeUnion:
                return left->united(*right);
            case nodeXor:
                return left->subtracted(*right).united(right->subtracted(*left));
            case nodeExclude:
                return left->subtracted(*right);
            default:
                return right->subtracted(*left);
            }
        }
        default:
            return std::nullopt;
        }
    }
};

} // namespace

bool readPoints(const ByteReader &r, qint64 at, qint64 end, quint32 count, PointStoring storing,
                std::vector<QPointF> &out, qint64 *used)
{
    out.clear();
    end = std::min(end, r.size());
    if (at < 0 || at > end)
        return false;
    const qint64 room = end - at;
    if (storing.relative) {
        // The shortest relative point takes two bytes, one for each coordinate, so this is a lower
        // bound that keeps the reserve below in proportion to the data. Longer steps are checked
        // one by one as they are read.
        if (qint64(count) * 2 > room)
            return false;
        out.reserve(count);
        qint64 pos = at;
        double x = 0, y = 0;
        for (quint32 i = 0; i < count; ++i) {
            int dx = 0, dy = 0;
            if (!relativeValue(r, pos, end, dx) || !relativeValue(r, pos, end, dy)) {
                out.clear();
                return false;
            }
            // Each step is added to the running position, which starts at the origin: the steps
            // (5, 0) and (3, -2) give the points (5, 0) and (8, -2).
            x += dx;
            y += dy;
            out.emplace_back(x, y);
        }
        if (used)
            *used = pos - at;
        return true;
    }
    // Reached only when the points are not relative: that flag wins when both are set.
    const qint64 each = storing.compressed ? 4 : 8;
    if (qint64(count) * each > room)
        return false;
    out.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        const qint64 p = at + i * each;
        if (storing.compressed)
            out.emplace_back(r.i16le(p), r.i16le(p + 2));
        else
            out.emplace_back(finiteAt(r, p), finiteAt(r, p + 4));
    }
    if (used)
        *used = qint64(count) * each;
    return true;
}

// The header has the point count at byte 4 and the flags at byte 8; the points follow, then their
// kinds. The kinds can only be found once readPoints has told how many bytes the points took,
// since relative points vary in length.
std::optional<QPainterPath> readPath(const ByteReader &r, qint64 at, qint64 end, qint64 maxPoints, qint64 *used)
{
    end = std::min(end, r.size());
    if (!r.has(at, 12) || at + 12 > end)
        return std::nullopt;
    const quint32 count = r.u32le(at + 4);
    const quint32 flags = r.u32le(at + 8);
    if (qint64(count) > maxPoints)
        return std::nullopt;
    const PointStoring storing { (flags & 0x4000) != 0, (flags & 0x0800) != 0 };
    std::vector<QPointF> points;
    qint64 pointBytes = 0;
    if (!readPoints(r, at + 12, end, count, storing, points, &pointBytes))
        return std::nullopt;
    // The kinds of the points: one byte each, or runs of one kind (a count byte, then the kind).
    std::vector<quint8> kinds;
    kinds.reserve(count);
    qint64 pos = at + 12 + pointBytes;
    if (flags & 0x1000) {
        // A run of length 0 adds no kind but still moves two bytes on, so the loop ends at `end`
        // at the latest. A run longer than the points left is cut at `count`.
        while (kinds.size() < count) {
            if (pos + 2 > end)
                return std::nullopt;
            const int run = r.u8(pos) & 0x3F;
            const quint8 kind = r.u8(pos + 1);
            pos += 2;
            for (int i = 0; i < run && kinds.size() < count; ++i)
                kinds.push_back(kind);
        }
    } else {
        if (pos + qint64(count) > end)
            return std::nullopt;
        for (quint32 i = 0; i < count; ++i)
            kinds.push_back(r.u8(pos + i));
        pos += count;
    }
    // Rounded up to a multiple of four: a 12-byte header, three 4-byte points and three kinds make
    // 27 bytes, reported as 28.
    if (used)
        *used = (pos - at + 3) / 4 * 4;

    QPainterPath path;
    bool open = false;
    for (quint32 i = 0; i < count; ++i) {
        // The low three bits are the kind: 0 starts a figure, 3 is a Bezier point, and others are
        // drawn as lines. Bit 0x80 closes the figure.
        const int kind = kinds[i] & 0x07;
        quint32 last = i;
        // After a closed figure the next point starts a new one whatever its kind, as there is no
        // current point of its own to draw from.
        if (kind == 0 || !open) {
            path.moveTo(points[i]);
            open = true;
        } else if (kind == 3 && i + 2 < count) {
            // A Bezier uses up three points. With fewer than three left, the points are joined by
            // lines instead, so nothing past the end is read.
            path.cubicTo(points[i], points[i + 1], points[i + 2]);
            last = i + 2;
        } else {
            path.lineTo(points[i]);
        }
        i = last;
        // The closing bit is taken from the last point used: with the kinds 0, 3, 3, 0x83 the
        // curve ends at the fourth point, whose bit closes the figure.
        if (kinds[last] & 0x80) {
            path.closeSubpath();
            open = false;
        }
    }
    return path;
}

QPainterPath cardinalSpline(const std::vector<QPointF> &points, double tension, bool closed, int offset, int segments)
{
    QPainterPath path;
    const int n = int(points.size());
    if (n < 2)
        return path;
    if (!std::isfinite(tension))
        tension = 0.5;
    tension = std::clamp(tension, 0.0, 8.0);
    // Neighbours beyond the ends: a closed curve wraps round, so index -1 is point n - 1, while an
    // open curve repeats its end point.
    const auto at = [&](int i) {
        if (closed)
            return points[size_t(((i % n) + n) % n)];
        return points[size_t(std::clamp(i, 0, n - 1))];
    };
    // The clamp to n - 2 leaves an open curve at least one segment to start from. With 5 points
    // and offset 1 there are 3 segments left, and `segments` can only lower that. A closed curve
    // ignores both arguments.
    const int first = closed ? 0 : std::clamp(offset, 0, n - 2);
    int count = closed ? n : n - 1 - first;
    if (!closed && segments >= 0)
        count = std::min(count, segments);
    path.moveTo(at(first));
    for (int i = first; i < first + count; ++i) {
        const QPointF p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
        // The tangent at a point runs along the line between its neighbours. For points at x = 0,
        // 30, 60, 90 and tension 0.5, the segment from 30 to 60 gets controls at 30 + 60 / 6 = 40
        // and 60 - 60 / 6 = 50. Tension 0 puts the controls on the end points, giving straight
        // lines.
        const QPointF c1 = p1 + (p2 - p0) * (tension / 3);
        const QPointF c2 = p2 - (p3 - p1) * (tension / 3);
        path.cubicTo(c1, c2, p2);
    }
    if (closed)
        path.closeSubpath();
    return path;
}

void addArc(QPainterPath &path, const QRectF &box, double startAngle, double sweep, bool pie)
{
    if (!std::isfinite(startAngle) || !std::isfinite(sweep) || box.isEmpty())
        return;
    sweep = std::clamp(sweep, -360.0, 360.0);
    startAngle = std::fmod(startAngle, 360.0);
    // GDI+ measures the angles to the points on the ellipse; Qt's arcs take the angles of the
    // ellipse's parameter. They differ on an ellipse that is not a circle.
    const double a = box.width() / 2, b = box.height() / 2;
    // In a box 200 wide and 100 high, a point at 45 degrees has the parameter atan2(2, 1), about
    // 63.4 degrees. At 270 degrees atan2 gives -90; the raw difference of -360 is brought to 0 by
    // the remainder, and the result stays 270.
    const auto parameter = [&](double degrees) {
        const double t = degrees * M_PI / 180;
        // The parameter's angle lies within a quarter turn of the point's: add the difference,
        // so it stays on the same turn.
        double d = std::atan2(a * std::sin(t), b * std::cos(t)) - t;
        d = std::remainder(d, 2 * M_PI);
        return degrees + d * 180 / M_PI;
    };
    const double from = parameter(startAngle);
    // A full turn is added directly, so that rounding in a second conversion cannot leave it
    // slightly short or over.
    const double to = std::abs(sweep) >= 360 ? from + sweep : parameter(startAngle + sweep);
    // Qt's angles go anticlockwise on screen, GDI+'s clockwise.
    if (pie) {
        path.moveTo(box.center());
        // From the centre, arcTo first draws the line to the start of the arc, and closing the
        // figure draws the other radius.
        path.arcTo(box, -from, -(to - from));
        path.closeSubpath();
    } else {
        // Without this move, arcTo would join the arc to whatever the path held before.
        path.arcMoveTo(box, -from);
        path.arcTo(box, -from, -(to - from));
    }
}

std::optional<QPainterPath> regionPath(const RegionData &region, const QTransform &toOutput, const QRectF &everything,
                                       double *work)
{
    const ByteReader r(region.bytes);
    // The version and the node count come before the root node.
    qint64 at = 8;
    RegionWalk walk { r, toOutput, everything };
    std::optional<QPainterPath> path = walk.node(at, 0);
    // Set even when the walk failed: the combinations made up to then have cost their time.
    if (work)
        *work = walk.elements * combineCostPerElement;
    return path;
}

QPainterPath combinePaths(const std::optional<QPainterPath> &current, const QPainterPath &next, int mode,
                          const QRectF &everything)
{
    QPainterPath old;
    if (current)
        old = *current;
    else
        old.addRect(everything);
    // Operands too large for the clipper are not combined. Replacing needs no clipper and still
    // takes effect; the other modes keep the old clip.
    if (old.elementCount() > maxCombinedElements || next.elementCount() > maxCombinedElements)
        return mode == 0 ? next : old;
    switch (mode) {
    case 1:
        return old.intersected(next);
    case 2:
        return old.united(next);
    case 3:
        return old.subtracted(next).united(next.subtracted(old));
    case 4:
        return old.subtracted(next);
    case 5:
        return next.subtracted(old);
    // Replace, and any mode outside 1 to 5.
    default:
        return next;
    }
}

QPainterPath mapClamped(const QPainterPath &path, const QTransform &t)
{
    constexpr double guardBand = 4.0 * 1024 * 1024;
    QPainterPath mapped = t.map(path);
    for (int i = 0; i < mapped.elementCount(); ++i) {
        const QPainterPath::Element e = mapped.elementAt(i);
        // Infinite and NaN coordinates become 0, as clamping cannot repair a NaN. Only elements
        // that changed are written back, and a NaN counts as changed because it equals nothing.
        const double x = std::isfinite(e.x) ? std::clamp(e.x, -guardBand, guardBand) : 0.0;
        const double y = std::isfinite(e.y) ? std::clamp(e.y, -guardBand, guardBand) : 0.0;
        if (x != e.x || y != e.y)
            mapped.setElementPositionAt(i, x, y);
    }
    return mapped;
}

} // namespace tessik::decoding::emfplus
