// SPDX-License-Identifier: MIT
#pragma once

// The objects of EMF+ (pens, brushes, paths, regions, images, fonts, string formats, image
// attributes) read from their object records into values, and the table of 64 slots the
// drawing records name them by. An object too large for one record comes in several, each
// marked as continued but the last; their data is put together before the object is read.

#include "bytereader.h"
#include "geometry.h"

#include <QByteArray>
#include <QColor>
#include <QGradientStops>
#include <QImage>
#include <QPainterPath>
#include <QString>
#include <QTransform>

#include <array>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace tessik::decoding::emfplus {

struct Brush
{
    enum class Kind { Solid, Hatch, Texture, PathGradient, LinearGradient };
    Kind kind = Kind::Solid;
    QColor color = Qt::black; // solid; the fore colour of a hatch; the centre of a path gradient
    QColor back = Qt::white; // the back colour of a hatch; the surrounding colour of a path gradient
    int hatch = 0;
    int wrap = 0; // tile, tile flipped in x, in y, in both, clamp
    QTransform transform; // brush space to world
    // Linear gradient: from the left edge of `rect` (stop 0) to its right edge (stop 1).
    QRectF rect;
    QGradientStops stops;
    // Path gradient: the centre and the boundary (world units), colours as above.
    QPointF center;
    QPainterPath boundary;
    QImage texture; // premultiplied ARGB
};

struct Pen
{
    double width = 1;
    int unit = 0;
    int style = 0; // solid, dash, dot, dash-dot, dash-dot-dot, custom
    int startCap = 0, endCap = 0, join = 0;
    double miterLimit = 10;
    std::vector<double> dashes; // custom dashes, in pen widths
    QTransform transform;
    Brush brush;
};

struct Font
{
    double emSize = 12;
    int unit = 3;
    int style = 0; // bold 1, italic 2, underline 4, strike-out 8
    QString family;
};

struct StringFormat
{
    quint32 flags = 0; // no-wrap 0x1000, vertical 0x2, right-to-left 0x1
    int align = 0; // near, centre, far
    int lineAlign = 0;
    // Space before and after each line, in ems: GDI+'s default format leaves a sixth of an em.
    double leadingMargin = 1.0 / 6, trailingMargin = 1.0 / 6;
};

struct Image
{
    QImage bitmap; // premultiplied ARGB; null for a metafile or an image that could not be read
    bool metafile = false;
};

struct ImageAttributes
{
};

using Object
    = std::variant<std::monostate, Brush, Pen, QPainterPath, RegionData, Image, Font, StringFormat, ImageAttributes>;

// The limits objects are held to.
struct ObjectLimits
{
    qint64 maxObjectBytes; // one object's data, continued records put together
    qint64 maxPathPoints; // points of one path
    qint64 maxImagePixels; // pixels of one image
};

class ObjectTable
{
public:
    explicit ObjectTable(const ObjectLimits &limits)
        : m_limits(limits)
    {
    }

    // An object record (its flags and data). Returns false when it is damaged or beyond the
    // limits: the slot it names is then left empty.
    bool take(quint16 flags, const ByteReader &data);

    template<typename T> const T *get(quint32 id) const
    {
        if (id >= m_slots.size())
            return nullptr;
        return std::get_if<T>(&m_slots[id]);
    }

private:
    bool read(int id, int type, const QByteArray &bytes);

    ObjectLimits m_limits;
    std::array<Object, 64> m_slots;
    // An object coming in continued records.
    struct Pending
    {
        int id = -1, type = 0;
        qint64 declared = 0;
        QByteArray bytes;
    } m_pending;
};

// Object readers (objects.cpp, brushes.cpp, images.cpp); each reads within [at, end) of `r`.
std::optional<Brush> readBrush(const ByteReader &r, qint64 at, qint64 end, const ObjectLimits &limits,
                               qint64 *used = nullptr);
std::optional<Pen> readPen(const ByteReader &r, qint64 at, qint64 end, const ObjectLimits &limits);
std::optional<Image> readImage(const ByteReader &r, qint64 at, qint64 end, const ObjectLimits &limits);

} // namespace tessik::decoding::emfplus
