// SPDX-License-Identifier: MIT
#include "aliasedpainting.h"

#include "paintbudget.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

namespace tessik::platform {

namespace {

constexpr QPainter::RenderHints smoothing
    = QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform;

// Declares every feature, so the painter painting on it passes state and primitives through
// untouched (transforms included) instead of breaking them down, and forwards them.
class ForwardingEngine final : public QPaintEngine
{
public:
    ForwardingEngine(QPainter &target, QSize size, PaintBudget *budget)
        : QPaintEngine(QPaintEngine::AllFeatures)
        , m_target(target)
        , m_budget(budget)
    {
        m_cost.device = size;
    }

    bool begin(QPaintDevice *) override
    {
        m_target.save();
        m_base = m_target.transform();
        m_cost.transform = m_base;
        m_target.setRenderHints(smoothing, false);
        return true;
    }
    bool end() override
    {
        m_target.restore();
        return true;
    }

    void updateState(const QPaintEngineState &changed) override
    {
        const DirtyFlags dirty = changed.state();
        if (dirty & DirtyPen) {
            m_target.setPen(changed.pen());
            m_cost.pen = changed.pen();
        }
        if (dirty & DirtyBrush) {
            m_target.setBrush(changed.brush());
            m_cost.filled = changed.brush().style() != Qt::NoBrush;
        }
        if (dirty & DirtyBrushOrigin)
            m_target.setBrushOrigin(changed.brushOrigin());
        if (dirty & DirtyBackground)
            m_target.setBackground(changed.backgroundBrush());
        if (dirty & DirtyBackgroundMode)
            m_target.setBackgroundMode(changed.backgroundMode());
        if (dirty & DirtyFont)
            m_target.setFont(changed.font());
        // The transform before the clip: a clip is given in the coordinates of its time.
        if (dirty & DirtyTransform) {
            m_cost.transform = changed.transform() * m_base;
            m_target.setTransform(m_cost.transform);
        }
        if (dirty & DirtyClipRegion)
            m_target.setClipRegion(changed.clipRegion(), changed.clipOperation());
        if (dirty & DirtyClipPath)
            m_target.setClipPath(changed.clipPath(), changed.clipOperation());
        if (dirty & DirtyClipEnabled)
            m_target.setClipping(changed.isClipEnabled());
        if (dirty & DirtyHints) {
            m_target.setRenderHints(~QPainter::RenderHints(), false);
            m_target.setRenderHints(changed.renderHints() & ~smoothing, true);
        }
        if (dirty & DirtyCompositionMode)
            m_target.setCompositionMode(changed.compositionMode());
        if (dirty & DirtyOpacity)
            m_target.setOpacity(changed.opacity());
    }

    void drawPath(const QPainterPath &path) override
    {
        if (admit([&] { return pathCost(path, m_cost); }))
            m_target.drawPath(path);
    }
    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override
    {
        if (!admit([&] { return polygonCost(points, count, mode != PolylineMode, filledFor(mode)); }))
            return;
        switch (mode) {
        case PolylineMode:
            m_target.drawPolyline(points, count);
            break;
        case ConvexMode:
            m_target.drawConvexPolygon(points, count);
            break;
        case WindingMode:
            m_target.drawPolygon(points, count, Qt::WindingFill);
            break;
        case OddEvenMode:
            m_target.drawPolygon(points, count, Qt::OddEvenFill);
            break;
        }
    }
    void drawRects(const QRectF *rects, int count) override
    {
        const auto cost = [&] {
            double total = 0;
            for (int i = 0; i < count; ++i) {
                const QPointF corners[4]
                    = { rects[i].topLeft(), rects[i].topRight(), rects[i].bottomRight(), rects[i].bottomLeft() };
                total += polygonCost(corners, 4, true, m_cost);
            }
            return total;
        };
        if (admit(cost))
            m_target.drawRects(rects, count);
    }
    void drawLines(const QLineF *lines, int count) override
    {
        const auto cost = [&] {
            PaintCostState line = m_cost;
            line.filled = false;
            double total = 0;
            for (int i = 0; i < count; ++i) {
                const QPointF ends[2] = { lines[i].p1(), lines[i].p2() };
                total += polygonCost(ends, 2, false, line);
            }
            return total;
        };
        if (admit(cost))
            m_target.drawLines(lines, count);
    }
    void drawEllipse(const QRectF &rect) override
    {
        if (admit([&] { return ellipseCost(rect, m_cost); }))
            m_target.drawEllipse(rect);
    }
    void drawPoints(const QPointF *points, int count) override
    {
        if (admit([&] { return polygonCost(points, count, false, m_cost) + 64.0 * count; }))
            m_target.drawPoints(points, count);
    }
    void drawPixmap(const QRectF &rect, const QPixmap &pixmap, const QRectF &source) override
    {
        if (admit([&] { return imageCost(rect, source.width() * source.height(), m_cost); }))
            m_target.drawPixmap(rect, pixmap, source);
    }
    void drawImage(const QRectF &rect, const QImage &image, const QRectF &source,
                   Qt::ImageConversionFlags flags) override
    {
        if (admit([&] { return imageCost(rect, source.width() * source.height(), m_cost); }))
            m_target.drawImage(rect, image, source, flags);
    }
    void drawTiledPixmap(const QRectF &rect, const QPixmap &pixmap, const QPointF &offset) override
    {
        if (admit([&] { return imageCost(rect, double(pixmap.width()) * pixmap.height(), m_cost); }))
            m_target.drawTiledPixmap(rect, pixmap, offset);
    }
    void drawTextItem(const QPointF &position, const QTextItem &item) override
    {
        if (admit([&] { return textCost(item, m_cost); }))
            m_target.drawTextItem(position, item);
    }

    Type type() const override { return QPaintEngine::User; }

private:
    // Whether a primitive of the cost `cost()` gives is drawn; always, without a budget.
    template<typename Cost> bool admit(Cost cost) { return m_budget == nullptr || m_budget->spend(cost()); }
    // The cost state of a polygon: a polyline is never filled.
    PaintCostState filledFor(PolygonDrawMode mode) const
    {
        PaintCostState s = m_cost;
        s.filled = s.filled && mode != PolylineMode;
        return s;
    }

    QPainter &m_target;
    QTransform m_base;
    PaintBudget *m_budget;
    PaintCostState m_cost;
};

} // namespace

AliasedPaintDevice::AliasedPaintDevice(QPainter &target, QSize size, PaintBudget *budget)
    : m_size(size)
    , m_engine(std::make_unique<ForwardingEngine>(target, size, budget))
{
    Q_ASSERT(target.isActive());
}

AliasedPaintDevice::~AliasedPaintDevice() = default;

QPaintEngine *AliasedPaintDevice::paintEngine() const
{
    return m_engine.get();
}

int AliasedPaintDevice::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        return m_size.width();
    case PdmHeight:
        return m_size.height();
    case PdmWidthMM:
        return qRound(m_size.width() * 25.4 / 96);
    case PdmHeightMM:
        return qRound(m_size.height() * 25.4 / 96);
    case PdmNumColors:
        return 0; // true colour
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return 96;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return int(devicePixelRatioFScale());
    }
    return QPaintDevice::metric(metric);
}

} // namespace tessik::platform
