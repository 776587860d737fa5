// SPDX-License-Identifier: MIT
#include "paintbudget.h"

#include <QLocale>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <algorithm>
#include <cmath>

namespace tessik::platform {

namespace {

// Units for each point of a shape (the rasteriser and the stroker handle every one), and for
// each row an edge crosses: Qt's rasteriser takes a few hundred nanoseconds for each, against
// a few for a pixel. The same weights as the metafile player's.
constexpr double pointCost = 16;
constexpr double edgeRowCost = 12;
// Points a curve counts for: the rasteriser and the stroker flatten it into segments.
constexpr double curvePoints = 16;
// Dashes per shape counted at most (Qt gives up dashing long before).
constexpr double maxDashes = 1e6;

// A coordinate to count with: not a number as 0, and far outside the device as at its edge
// plus one device's size (the rasteriser clips; the stroker still walks the line).
double bounded(double v, double low, double high)
{
    if (!std::isfinite(v))
        return v > 0 ? high : low;
    return std::clamp(v, low, high);
}

// A shape's points in device pixels, as the rasteriser and the stroker see them.
struct Outline
{
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    double edgeRows = 0; // rows crossed by all edges together
    double length = 0; // the outline's length
    double points = 0;
    QPointF last;
    QPointF first;
    double width = 0, height = 0;

    explicit Outline(QSize device)
        : width(device.width())
        , height(device.height())
    {
    }

    void add(QPointF p, bool move)
    {
        const double reach = std::max(width, height);
        p = QPointF(bounded(p.x(), -reach, width + reach), bounded(p.y(), -reach, height + reach));
        if (points == 0) {
            minX = maxX = p.x();
            minY = maxY = p.y();
        } else {
            minX = std::min(minX, p.x());
            maxX = std::max(maxX, p.x());
            minY = std::min(minY, p.y());
            maxY = std::max(maxY, p.y());
        }
        if (move || points == 0) {
            first = p;
        } else {
            edgeRows += std::abs(std::clamp(p.y(), 0.0, height) - std::clamp(last.y(), 0.0, height));
            length += std::hypot(p.x() - last.x(), p.y() - last.y());
        }
        last = p;
        ++points;
    }
    void close()
    {
        if (points > 0)
            add(first, false);
    }
};

double penWidth(const PaintCostState &s)
{
    const QPen &pen = s.pen;
    double w = pen.widthF();
    if (w > 0 && !pen.isCosmetic())
        w *= std::sqrt(std::abs(s.transform.determinant()));
    const double diagonal = std::hypot(double(s.device.width()), double(s.device.height()));
    return bounded(w, 1.0, std::max(2.0 * diagonal, 1.0));
}

double shapeCost(const Outline &o, const PaintCostState &s)
{
    if (o.points == 0)
        return pointCost;
    const bool stroked = s.pen.style() != Qt::NoPen;
    const double w = stroked ? penWidth(s) : 0.0;
    const QRectF device(0, 0, s.device.width(), s.device.height());
    const QRectF box
        = QRectF(QPointF(o.minX - w / 2 - 1, o.minY - w / 2 - 1), QPointF(o.maxX + w / 2 + 1, o.maxY + w / 2 + 1))
              .intersected(device);
    const double area = box.isValid() ? box.width() * box.height() : 0.0;
    double cost = pointCost * o.points;
    if (s.filled)
        cost += area + edgeRowCost * o.edgeRows;
    if (!stroked)
        return cost;
    if (w <= 1.5) // a thin line, drawn pixel by pixel along its length
        return cost + pointCost * o.points + o.length;
    // A wide pen becomes an outline of its own: two edges for every edge, and caps and joins
    // of the pen's width at every point.
    const double rows = std::min(w, double(s.device.height()));
    cost += std::min(area, o.length * w) + pointCost * o.points + edgeRowCost * (2 * o.edgeRows + o.points * rows);
    if (s.pen.style() != Qt::SolidLine) {
        double period = 0;
        const QList<qreal> pattern = s.pen.dashPattern();
        for (const qreal d : pattern)
            period += std::max(0.0, double(d));
        period *= w;
        if (period > 0) {
            // Every dash is a shape of its own, with its own caps.
            const double dashes = std::min(o.length / period * double(pattern.size() / 2), maxDashes);
            cost += dashes * (4 * pointCost + edgeRowCost * 2 * (rows + 1));
        }
    }
    return cost;
}

} // namespace

PaintBudget::PaintBudget(QSize target, const DrawStop *stop)
    : m_budget(std::max(double(1 << 28), 16.0 * double(target.width()) * double(target.height())))
    , m_stop(stop)
{
}

bool PaintBudget::spend(double cost)
{
    if (m_exhausted)
        return false;
    if (m_stop && m_stop->load(std::memory_order_relaxed)) {
        m_exhausted = true;
        return false;
    }
    m_used += std::isfinite(cost) ? std::max(cost, 0.0) : m_budget + 1;
    if (m_used > m_budget) {
        m_exhausted = true;
        m_overBudget = true;
    }
    return !m_exhausted;
}

QString PaintBudget::stoppedReason() const
{
    if (!m_overBudget)
        return {};
    const QLocale c(QLocale::English, QLocale::UnitedStates);
    return QStringLiteral("drawing stopped because it asks for more work than Tessik spends on one picture "
                          "(about %1 pixels written)")
        .arg(c.toString(qint64(m_budget)));
}

double pathCost(const QPainterPath &path, const PaintCostState &state)
{
    Outline o(state.device);
    const int n = path.elementCount();
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element &e = path.elementAt(i);
        if (e.isMoveTo() && i > 0 && state.filled)
            o.close(); // a fill closes every subpath
        o.add(state.transform.map(QPointF(e.x, e.y)), e.isMoveTo());
        if (e.isCurveTo())
            o.points += curvePoints - 1;
    }
    if (state.filled)
        o.close();
    return shapeCost(o, state);
}

double polygonCost(const QPointF *points, int count, bool closed, const PaintCostState &state)
{
    Outline o(state.device);
    for (int i = 0; i < count; ++i)
        o.add(state.transform.map(points[i]), i == 0);
    if (closed)
        o.close();
    return shapeCost(o, state);
}

double ellipseCost(const QRectF &rect, const PaintCostState &state)
{
    QPainterPath path;
    path.addEllipse(rect);
    return pathCost(path, state);
}

double imageCost(const QRectF &target, double sourcePixels, const PaintCostState &state)
{
    const QRectF device(0, 0, state.device.width(), state.device.height());
    const QRectF covered = state.transform.mapRect(target).intersected(device);
    const double area = covered.isValid() ? covered.width() * covered.height() : 0.0;
    return pointCost + area + bounded(sourcePixels, 0, 1e18);
}

double textCost(const QTextItem &item, const PaintCostState &state)
{
    const QFont font = item.font();
    double size = font.pixelSize() > 0 ? double(font.pixelSize()) : font.pointSizeF() * 96.0 / 72.0;
    size *= std::sqrt(std::abs(state.transform.determinant()));
    const double diagonal = std::hypot(double(state.device.width()), double(state.device.height()));
    const double h = bounded(size, 1.0, std::max(diagonal, 1.0));
    // Small glyphs come from the glyph cache; large ones are filled as shapes of a few dozen
    // edges each.
    double glyph = 2 * pointCost + std::min(h * h, double(state.device.width()) * state.device.height());
    if (h > 64)
        glyph += edgeRowCost * 12 * std::min(h, double(state.device.height()));
    return double(item.text().size()) * glyph;
}

} // namespace tessik::platform
