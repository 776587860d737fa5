// SPDX-License-Identifier: MIT
// EMF+ brush objects read, and made into Qt brushes.

#include "brushes.h"

#include "records.h"

#include <QLinearGradient>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace tessik::decoding::emfplus {

namespace {

// Turns the bytes of a brush object into a Brush, and a Brush into the QBrush that paints it in
// output pixels. readBrush picks the kind from the type field and hands gradients to helpers,
// which check lengths against the end before they read. A running position passes the optional
// blocks in stored order, so a block must be stepped over even when its content is refused.
// outputBrush later joins the brush's transform with the drawing's and builds a tile, gradient or
// texture.
constexpr int typeSolid = 0, typeHatch = 1, typeTexture = 2, typePathGradient = 3, typeLinearGradient = 4;
constexpr quint32 dataPath = 0x01, dataTransform = 0x02, dataPresetColors = 0x04, dataBlendH = 0x08, dataBlendV = 0x10,
                  dataFocusScales = 0x40;
constexpr quint32 maxStops = 256;

// Blends each channel in a straight line, alpha included: f = 0 gives a, 1 gives b. Rounding is to
// the nearest step, so 0 to 255 at 0.5 is 127.5 and becomes 128.
QColor mix(const QColor &a, const QColor &b, double f)
{
    f = std::clamp(f, 0.0, 1.0);
    const auto lerp = [f](int x, int y) { return int(std::lround(x + (y - x) * f)); };
    return QColor(lerp(a.red(), b.red()), lerp(a.green(), b.green()), lerp(a.blue(), b.blue()),
                  lerp(a.alpha(), b.alpha()));
}

// Stops sorted by position within 0 ... 1, as Qt wants them.
QGradientStops cleaned(QGradientStops stops)
{
    // Non-finite positions become 0 before the sort, because a NaN would break the ordering that
    // the comparison has to give.
    for (auto &s : stops)
        s.first = std::clamp(std::isfinite(s.first) ? s.first : 0.0, 0.0, 1.0);
    // Stable, so that two stops at one position keep their stored order and a hard edge does not
    // swap its colours.
    std::stable_sort(stops.begin(), stops.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    return stops;
}

// Preset colours (positions, then colours) or blend factors (positions, then factors between
// `from` and `to`); false when they do not fit.
bool readStops(const ByteReader &r, qint64 &pos, qint64 end, bool colours, const QColor &from, const QColor &to,
               QGradientStops &stops)
{
    if (pos + 4 > end)
        return false;
    const quint32 n = r.u32le(pos);
    pos += 4;
    // Widened to 64 bits before multiplying: a count of 0x20000000 times 8 would wrap to 0 in 32
    // bits and pass.
    if (qint64(n) * 8 > end - pos)
        return false;
    QGradientStops read;
    // At most maxStops entries are kept, but the values still begin after all n positions: with n
    // = 300, entry 2 has its position at pos + 8 and its value at pos + 1208.
    for (quint32 i = 0; i < n && i < maxStops; ++i) {
        const double at = finiteAt(r, pos + 4 * i);
        const qint64 value = pos + 4 * qint64(n) + 4 * i;
        read.append({ at, colours ? colorAt(r, value) : mix(from, to, finiteAt(r, value)) });
    }
    pos += qint64(n) * 8;
    // Assigned only once everything has fitted, so a failed read leaves the caller's stops as they
    // were.
    stops = cleaned(read);
    return true;
}

// Reads six floats (24 bytes, whose presence the caller checks). A matrix that cannot be inverted
// gives nullopt, and the callers then keep the transform the brush already has.
std::optional<QTransform> transformAt(const ByteReader &r, qint64 pos)
{
    const QTransform t(finiteAt(r, pos), finiteAt(r, pos + 4), finiteAt(r, pos + 8), finiteAt(r, pos + 12),
                       finiteAt(r, pos + 16), finiteAt(r, pos + 20));
    if (!t.isInvertible())
        return std::nullopt;
    return t;
}

// Qt has a single mirroring spread, so the modes 1 to 3 share it; any other value, negative ones
// included, extends the end colours.
QGradient::Spread spreadOf(int wrap)
{
    switch (wrap) {
    case 0:
        return QGradient::RepeatSpread;
    case 1:
    case 2:
    case 3:
        return QGradient::ReflectSpread;
    default:
        return QGradient::PadSpread;
    }
}

// The fixed part is 48 bytes, of which 40 to 47 are passed over. The two end colours are set as
// stops first and stay unless a block of stops replaces them.
bool linearGradient(const ByteReader &r, qint64 at, qint64 end, Brush &b)
{
    if (at + 48 > end)
        return false;
    const quint32 flags = r.u32le(at + 8);
    b.wrap = r.i32le(at + 12);
    b.rect = rectAt(r, at + 16, false);
    const QColor start = colorAt(r, at + 32), stop = colorAt(r, at + 36);
    b.color = start;
    b.back = stop;
    b.stops = { { 0.0, start }, { 1.0, stop } };
    qint64 pos = at + 48;
    if (flags & dataTransform) {
        if (pos + 24 > end)
            return false;
        if (auto t = transformAt(r, pos))
            b.transform = *t;
        // Stepped over even if the matrix was refused, or the stops would be read from the wrong
        // place.
        pos += 24;
    }
    // Preset colours win over blend factors. A block that does not fit fails the whole brush here,
    // whereas pathGradient falls back to its two colours.
    if (flags & dataPresetColors)
        return readStops(r, pos, end, true, start, stop, b.stops);
    if (flags & dataBlendH)
        return readStops(r, pos, end, false, start, stop, b.stops);
    if (flags & dataBlendV) // a vertical blend alone: drawn as the horizontal one
        return readStops(r, pos, end, false, start, stop, b.stops);
    return true;
}

bool pathGradient(const ByteReader &r, qint64 at, qint64 end, const ObjectLimits &limits, Brush &b)
{
    if (at + 32 > end)
        return false;
    const quint32 flags = r.u32le(at + 8);
    b.wrap = r.i32le(at + 12);
    b.color = colorAt(r, at + 16);
    b.center = QPointF(finiteAt(r, at + 20), finiteAt(r, at + 24));
    const quint32 colours = r.u32le(at + 28);
    qint64 pos = at + 32;
    if (qint64(colours) * 4 > end - pos)
        return false;
    // The radial gradient has one colour at its rim, so the first surrounding colour stands for
    // all of them. With none stored, the centre colour serves at both ends.
    b.back = colours > 0 ? colorAt(r, pos) : b.color;
    pos += qint64(colours) * 4;
    if (pos + 4 > end)
        return false;
    // The boundary is either a stored path preceded by its size in bytes, or a count followed by
    // points of 8 bytes each.
    if (flags & dataPath) {
        const qint64 size = r.u32le(pos);
        pos += 4;
        if (size > end - pos)
            return false;
        auto path = readPath(r, pos, pos + size, limits.maxPathPoints);
        if (!path)
            return false;
        b.boundary = *path;
        pos += size;
    } else {
        const quint32 n = r.u32le(pos);
        pos += 4;
        std::vector<QPointF> points;
        // The count is held against the limit first, so an oversized one is refused before
        // readPoints runs.
        if (qint64(n) > limits.maxPathPoints || !readPoints(r, pos, end, n, {}, points))
            return false;
        pos += qint64(n) * 8;
        b.boundary.addPolygon(QPolygonF(QList<QPointF>(points.begin(), points.end())));
        b.boundary.closeSubpath();
    }
    b.stops = { { 0.0, b.color }, { 1.0, b.back } };
    if (flags & dataTransform) {
        if (pos + 24 > end)
            return false;
        if (auto t = transformAt(r, pos))
            b.transform = *t;
        pos += 24;
    }
    // Preset colours and blends count from the boundary (0) to the centre (1).
    QGradientStops stops;
    // Factors run from the boundary colour to the centre colour, and positions are turned round
    // because Qt counts from the centre: an entry at 0.25 with factor 0.5 becomes a stop at 0.75,
    // halfway between the two. Turning them round reverses their order, hence the second sort.
    if ((flags & dataPresetColors) && readStops(r, pos, end, true, b.back, b.color, stops)) {
        b.stops.clear();
        for (const auto &s : stops)
            b.stops.append({ 1.0 - s.first, s.second });
        b.stops = cleaned(b.stops);
    } else if ((flags & dataBlendH) && readStops(r, pos, end, false, b.back, b.color, stops)) {
        b.stops.clear();
        for (const auto &s : stops)
            b.stops.append({ 1.0 - s.first, s.second });
        b.stops = cleaned(b.stops);
    }
    (void)dataFocusScales;
    return true;
}

} // namespace

// `used` may be null. It receives all the bytes up to the end, not the length parsed, and is set
// before the kind is read, so it can hold a value even when nullopt is returned.
std::optional<Brush> readBrush(const ByteReader &r, qint64 at, qint64 end, const ObjectLimits &limits, qint64 *used)
{
    end = std::min(end, r.size());
    // Twelve bytes cover the type and the colour after it, so a solid brush needs no further
    // check.
    if (at + 12 > end)
        return std::nullopt;
    Brush b;
    const quint32 type = r.u32le(at + 4);
    if (used)
        *used = end - at;
    switch (type) {
    case typeSolid:
        b.kind = Brush::Kind::Solid;
        b.color = colorAt(r, at + 8);
        return b;
    case typeHatch:
        if (at + 20 > end)
            return std::nullopt;
        b.kind = Brush::Kind::Hatch;
        b.hatch = int(r.u32le(at + 8));
        b.color = colorAt(r, at + 12);
        b.back = colorAt(r, at + 16);
        return b;
    case typeLinearGradient:
        b.kind = Brush::Kind::LinearGradient;
        if (!linearGradient(r, at, end, b))
            return std::nullopt;
        return b;
    case typePathGradient:
        b.kind = Brush::Kind::PathGradient;
        if (!pathGradient(r, at, end, limits, b))
            return std::nullopt;
        return b;
    case typeTexture: {
        if (at + 16 > end)
            return std::nullopt;
        b.kind = Brush::Kind::Texture;
        const quint32 flags = r.u32le(at + 8);
        b.wrap = r.i32le(at + 12);
        qint64 pos = at + 16;
        if (flags & dataTransform) {
            if (pos + 24 > end)
                return std::nullopt;
            if (auto t = transformAt(r, pos))
                b.transform = *t;
            pos += 24;
        }
        // The image takes up everything after the optional transform. One without a bitmap cannot
        // be a texture and fails the brush.
        const std::optional<Image> image = readImage(r, pos, end, limits);
        if (!image || image->bitmap.isNull())
            return std::nullopt;
        b.texture = image->bitmap;
        return b;
    }
    default:
        return std::nullopt;
    }
}

std::array<quint8, 8> hatchPattern(int style)
{
    std::array<quint8, 8> rows {};
    const auto set = [&](int x, int y) { rows[size_t(y & 7)] |= quint8(1u << (x & 7)); };
    switch (style) {
    case 0: // horizontal
        rows[0] = 0xFF;
        break;
    case 1: // vertical
        for (int y = 0; y < 8; ++y)
            set(0, y);
        break;
    case 2: // forward diagonal: top left to bottom right
        for (int i = 0; i < 8; ++i)
            set(i, i);
        break;
    case 3: // backward diagonal
        for (int i = 0; i < 8; ++i)
            set(7 - i, i);
        break;
    case 4: // cross (large grid)
        rows[0] = 0xFF;
        for (int y = 0; y < 8; ++y)
            set(0, y);
        break;
    case 5: // diagonal cross
        for (int i = 0; i < 8; ++i) {
            set(i, i);
            set(7 - i, i);
        }
        break;
    default: {
        // The percentage styles (6 ... 17) by their share of fore colour, through an ordered
        // dither; the many pattern styles after them as half and half.
        static constexpr int percent[] = { 5, 10, 20, 25, 30, 40, 50, 60, 70, 75, 80, 90 };
        // Styles outside 6 ... 17 take 50, which also keeps the index within the table: style 8
        // reads percent[2], 20.
        const int share = style >= 6 && style <= 17 ? percent[style - 6] : 50;
        static constexpr int bayer[8][8] = {
            { 0, 32, 8, 40, 2, 34, 10, 42 },    { 48, 16, 56, 24, 50, 18, 58, 26 }, { 12, 44, 4, 36, 14, 46, 6, 38 },
            { 60, 28, 52, 20, 62, 30, 54, 22 }, { 3, 35, 11, 43, 1, 33, 9, 41 },    { 51, 19, 59, 27, 49, 17, 57, 25 },
            { 15, 47, 7, 39, 13, 45, 5, 37 },   { 63, 31, 55, 23, 61, 29, 53, 21 },
        };
        // The matrix holds each of 0 ... 63 once, so the share decides how many pixels are set: 50
        // compares with 3200 and passes 0 ... 31, 32 pixels; 5 compares with 320 and passes 0 ...
        // 3, 4 pixels.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                if (bayer[y][x] * 100 < share * 64)
                    set(x, y);
        break;
    }
    }
    return rows;
}

OutputBrush outputBrush(const Brush &b, const QTransform &toOutput)
{
    OutputBrush out;
    // Qt applies the left matrix first: brush space to world, then world to output.
    const QTransform brushToOutput = b.transform * toOutput;
    switch (b.kind) {
    case Brush::Kind::Solid:
        out.brush = QBrush(b.color);
        return out;
    case Brush::Kind::Hatch: {
        QImage tile(8, 8, QImage::Format_ARGB32_Premultiplied);
        const auto rows = hatchPattern(b.hatch);
        const QRgb fore = b.color.rgba(), back = b.back.rgba();
        // The tile's format holds premultiplied colours and setPixel stores the value as given, so
        // it is converted here.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                tile.setPixel(x, y, qPremultiply((rows[size_t(y)] >> x) & 1 ? fore : back));
        out.brush = QBrush(tile);
        out.solid = false;
        return out;
    }
    case Brush::Kind::LinearGradient: {
        const double midY = b.rect.center().y();
        // The gradient runs left to right through the middle of the rectangle; a slant can only
        // come from the transform set below.
        QLinearGradient g(QPointF(b.rect.left(), midY), QPointF(b.rect.right(), midY));
        // Start and end would coincide without a width, leaving no direction, so the end moves one
        // unit right.
        if (b.rect.width() == 0)
            g.setFinalStop(b.rect.left() + 1, midY);
        g.setStops(b.stops);
        g.setSpread(spreadOf(b.wrap));
        out.brush = QBrush(g);
        out.brush.setTransform(brushToOutput);
        out.solid = false;
        return out;
    }
    case Brush::Kind::PathGradient: {
        // The circle reaches the farthest boundary element, so the rim colour is not met too
        // early: a rectangle from (0, 0) to (6, 8) with its centre at (3, 4) gives radius 5. The
        // floor of 1e-3 covers a boundary that is empty or lies wholly on the centre.
        double radius = 0;
        for (int i = 0; i < b.boundary.elementCount(); ++i) {
            const QPainterPath::Element e = b.boundary.elementAt(i);
            radius = std::max(radius, std::hypot(e.x - b.center.x(), e.y - b.center.y()));
        }
        QRadialGradient g(b.center, std::max(radius, 1e-3));
        g.setStops(b.stops);
        out.brush = QBrush(g);
        out.brush.setTransform(brushToOutput);
        out.within = mapClamped(b.boundary, brushToOutput);
        out.solid = false;
        return out;
    }
    case Brush::Kind::Texture:
        out.brush = QBrush(b.texture);
        out.brush.setTransform(brushToOutput);
        out.solid = false;
        return out;
    }
    return out;
}

} // namespace tessik::decoding::emfplus
