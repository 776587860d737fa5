// SPDX-License-Identifier: MIT
#pragma once

// The numbers of EMF+, the GDI+ drawing records that enhanced metafiles carry inside comments:
// record types, the flags of their headers, object kinds and units, and the reading of the few
// value types every record shares (floats, colours, rectangles).

#include "bytereader.h"

#include <QColor>
#include <QRectF>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tessik::decoding::emfplus {

// Record types (the first 16-bit word of every EMF+ record).
enum RecordType : quint16 {
    plusHeader = 0x4001,
    plusEndOfFile = 0x4002,
    plusComment = 0x4003,
    plusGetDc = 0x4004,
    plusMultiFormatStart = 0x4005,
    plusMultiFormatSection = 0x4006,
    plusMultiFormatEnd = 0x4007,
    plusObject = 0x4008,
    plusClear = 0x4009,
    plusFillRects = 0x400A,
    plusDrawRects = 0x400B,
    plusFillPolygon = 0x400C,
    plusDrawLines = 0x400D,
    plusFillEllipse = 0x400E,
    plusDrawEllipse = 0x400F,
    plusFillPie = 0x4010,
    plusDrawPie = 0x4011,
    plusDrawArc = 0x4012,
    plusFillRegion = 0x4013,
    plusFillPath = 0x4014,
    plusDrawPath = 0x4015,
    plusFillClosedCurve = 0x4016,
    plusDrawClosedCurve = 0x4017,
    plusDrawCurve = 0x4018,
    plusDrawBeziers = 0x4019,
    plusDrawImage = 0x401A,
    plusDrawImagePoints = 0x401B,
    plusDrawString = 0x401C,
    plusSetRenderingOrigin = 0x401D,
    plusSetAntiAliasMode = 0x401E,
    plusSetTextRenderingHint = 0x401F,
    plusSetTextContrast = 0x4020,
    plusSetInterpolationMode = 0x4021,
    plusSetPixelOffsetMode = 0x4022,
    plusSetCompositingMode = 0x4023,
    plusSetCompositingQuality = 0x4024,
    plusSave = 0x4025,
    plusRestore = 0x4026,
    plusBeginContainer = 0x4027,
    plusBeginContainerNoParams = 0x4028,
    plusEndContainer = 0x4029,
    plusSetWorldTransform = 0x402A,
    plusResetWorldTransform = 0x402B,
    plusMultiplyWorldTransform = 0x402C,
    plusTranslateWorldTransform = 0x402D,
    plusScaleWorldTransform = 0x402E,
    plusRotateWorldTransform = 0x402F,
    plusSetPageTransform = 0x4030,
    plusResetClip = 0x4031,
    plusSetClipRect = 0x4032,
    plusSetClipPath = 0x4033,
    plusSetClipRegion = 0x4034,
    plusOffsetClip = 0x4035,
    plusDrawDriverString = 0x4036,
    plusStrokeFillPath = 0x4037,
    plusSerializableObject = 0x4038,
    plusSetTsGraphics = 0x4039,
    plusSetTsClip = 0x403A,
};

// The flags of a record header.
namespace flag {
inline constexpr quint16 solidColor = 0x8000; // S: the brush field is a colour, not an object
inline constexpr quint16 compressed = 0x4000; // C: coordinates are 16-bit integers, not floats
inline constexpr quint16 closeOrWinding = 0x2000; // L of DrawLines, W of FillClosedCurve
inline constexpr quint16 postMultiply = 0x2000; // A of the world-transform records
inline constexpr quint16 relative = 0x0800; // P: points relative to the one before
inline constexpr quint16 continued = 0x8000; // of an object record: more of it follows
inline constexpr quint16 dual = 0x0001; // of the header: the plain records draw it all too
} // namespace flag

// Object kinds (bits 8 to 14 of an object record's flags).
enum ObjectType : int {
    objectInvalid = 0,
    objectBrush = 1,
    objectPen = 2,
    objectPath = 3,
    objectRegion = 4,
    objectImage = 5,
    objectFont = 6,
    objectStringFormat = 7,
    objectImageAttributes = 8,
    objectCustomLineCap = 9,
};

inline constexpr int objectSlots = 64; // object numbers are 0 ... 63
inline constexpr int headerBytes = 12; // type, flags, size, data size

// Units of the page transform, pens and fonts.
enum Unit : int {
    unitWorld = 0,
    unitDisplay = 1,
    unitPixel = 2,
    unitPoint = 3,
    unitInch = 4,
    unitDocument = 5,
    unitMillimeter = 6,
};

// The name of a record type for messages ("EmfPlusFillRects"), or "EMF+ record type 0xN".
QString recordName(quint16 type);

inline float floatAt(const ByteReader &r, qint64 pos)
{
    const quint32 bits = r.u32le(pos);
    float v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// A float kept within a range no real picture leaves, NaN and infinities taken as 0, so that
// what is computed from it stays finite.
inline double finiteAt(const ByteReader &r, qint64 pos)
{
    const double v = floatAt(r, pos);
    constexpr double limit = 1e7;
    return std::isfinite(v) ? std::clamp(v, -limit, limit) : 0.0;
}

// An ARGB colour (blue, green, red, alpha in its bytes).
inline QColor colorAt(const ByteReader &r, qint64 pos)
{
    const quint32 v = r.u32le(pos);
    return QColor::fromRgba(QRgb(v));
}

// A rectangle of four floats, or of four 16-bit integers when `compressed`.
inline QRectF rectAt(const ByteReader &r, qint64 pos, bool compressed)
{
    if (compressed)
        return QRectF(r.i16le(pos), r.i16le(pos + 2), r.i16le(pos + 4), r.i16le(pos + 6));
    return QRectF(finiteAt(r, pos), finiteAt(r, pos + 4), finiteAt(r, pos + 8), finiteAt(r, pos + 12));
}

} // namespace tessik::decoding::emfplus
