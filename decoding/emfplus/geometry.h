// SPDX-License-Identifier: MIT
#pragma once

// The shapes of EMF+: point lists in their three storings (floats, 16-bit integers, and points
// relative to the one before in 7- or 15-bit steps), path objects, and region objects, whose tree
// of rectangles, paths and combinations is evaluated into a path in output pixels when used.
// Every count is checked against the bytes there before anything is read or allocated.

#include "bytereader.h"

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QTransform>

#include <optional>
#include <vector>

namespace tessik::decoding::emfplus {

// How points are stored, from a record's or a path's flags.
struct PointStoring
{
    bool compressed = false; // 16-bit integers
    bool relative = false; // 7- or 15-bit steps from the point before
};

// Reads `count` points from `at` (a read never passes `end`); false, and nothing read, when
// they do not fit. `used` is set to the bytes they take.
bool readPoints(const ByteReader &r, qint64 at, qint64 end, quint32 count, PointStoring storing,
                std::vector<QPointF> &out, qint64 *used = nullptr);

// A path object: its points and their kinds, as the path it draws (in world units).
// Nullopt when it is damaged or has more than `maxPoints` points.
std::optional<QPainterPath> readPath(const ByteReader &r, qint64 at, qint64 end, qint64 maxPoints,
                                     qint64 *used = nullptr);

// A cardinal spline through `points` with `tension` (GDI+'s curves), as Bezier segments.
QPainterPath cardinalSpline(const std::vector<QPointF> &points, double tension, bool closed, int offset = 0,
                            int segments = -1);

// An arc of the ellipse in `box` from `startAngle` over `sweep` degrees (clockwise on screen,
// as GDI+ measures them), added to `path`; with `pie`, closed to the centre.
void addArc(QPainterPath &path, const QRectF &box, double startAngle, double sweep, bool pie);

// A region object's bytes, kept as they are: its tree is evaluated under the transform in force
// where the region is used.
struct RegionData
{
    QByteArray bytes;
};

// The region as a path in output pixels: `toOutput` maps world units there, `everything` is
// the output (with a margin) that an infinite region stands for. Nullopt when the region is
// damaged or beyond the limits (nodes nested too deep, too many nodes or points). `work`, when
// given, is set to the elements of the paths combined (what Qt's path clipper pays for).
std::optional<QPainterPath> regionPath(const RegionData &region, const QTransform &toOutput, const QRectF &everything,
                                       double *work = nullptr);

// What combining paths costs in the drawing budget's units, for each element of the paths
// combined (about a microsecond each).
inline constexpr double combineCostPerElement = 250;

// Combines `current` (nullopt: no clip, everything) with `next` as a region combine mode:
// 0 replace, 1 intersect, 2 union, 3 xor, 4 exclude, 5 complement.
QPainterPath combinePaths(const std::optional<QPainterPath> &current, const QPainterPath &next, int mode,
                          const QRectF &everything);

// A path mapped to output pixels, each point held within a guard band around the output so
// that Qt's fixed-point rasteriser is never handed a coordinate it cannot hold.
QPainterPath mapClamped(const QPainterPath &path, const QTransform &t);

} // namespace tessik::decoding::emfplus
