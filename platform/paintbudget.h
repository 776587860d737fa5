// SPDX-License-Identifier: MIT
#pragma once

// The drawing budget of a picture drawn by a renderer we do not control (Qt SVG): what each
// primitive it hands to the painter will cost to rasterise, counted before it is drawn, in
// units of about one pixel written, as the metafile player counts its own drawing. Shapes cost
// the pixels they cover, each point a little and each edge the rows it crosses (what Qt's
// rasteriser pays for), wide pens the outline they make, dashes each dash; text its glyphs;
// pictures their pixels. Once the budget is spent, or the stop flag is set, nothing more is
// drawn.

#include "drawreport.h"

#include <QPen>
#include <QSize>
#include <QString>
#include <QTransform>

class QPainterPath;
class QPointF;
class QRectF;
class QTextItem;

namespace tessik::platform {

class PaintBudget
{
public:
    // A budget for drawing onto `target` pixels: about a second of drawing (2^28 units), or
    // 16 times the target's pixels if that is more.
    PaintBudget(QSize target, const DrawStop *stop);

    // Whether work of `cost` units may be drawn; false from the first call past the budget (or
    // after the stop flag is set) on.
    bool spend(double cost);
    bool exhausted() const { return m_exhausted; }
    // "drawing stopped because ..." once the budget ran out; empty otherwise (also when the
    // stop flag ended it: the caller discards that drawing).
    QString stoppedReason() const;
    double budget() const { return m_budget; }
    double used() const { return m_used; }

private:
    double m_budget;
    double m_used = 0;
    const DrawStop *m_stop;
    bool m_exhausted = false;
    bool m_overBudget = false;
};

// The costs of primitives, given the pen, whether the brush fills, and the transform to the
// device of `device` pixels.
struct PaintCostState
{
    QPen pen;
    bool filled = false;
    QTransform transform;
    QSize device;
};

double pathCost(const QPainterPath &path, const PaintCostState &state);
double polygonCost(const QPointF *points, int count, bool closed, const PaintCostState &state);
double ellipseCost(const QRectF &rect, const PaintCostState &state);
// An image or pixmap of `sourcePixels` drawn over `target` (in the painter's coordinates).
double imageCost(const QRectF &target, double sourcePixels, const PaintCostState &state);
double textCost(const QTextItem &item, const PaintCostState &state);

} // namespace tessik::platform
