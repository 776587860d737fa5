// SPDX-License-Identifier: MIT
#include "qtsvgdrawing.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

namespace {

// Draws an SVG document onto an image by letting QSvgRenderer paint on a device without pixels,
// whose engine repeats each call on a second painter that does own the image. State changes arrive
// in updateState and shapes in the draw functions, and both end on the same m_target. The engine
// saves that painter's state in begin and restores it in end, so the outer painter has to finish
// while the inner one is still active. The hints named here are the ones held back on the way
// through.
constexpr QPainter::RenderHints smoothing
    = QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform;

// Declares every feature, so that the painter on it hands state and primitives over whole
// (transforms included), and passes them to the painter on the page with smoothing off.
class AliasingEngine final : public QPaintEngine
{
public:
    explicit AliasingEngine(QPainter &target)
        : QPaintEngine(QPaintEngine::AllFeatures)
        , m_target(target)
    {
    }

    bool begin(QPaintDevice *) override
    {
        m_target.save();
        // Whatever transform the target already had is applied after the outer painter's own, so
        // the drawing lands where the target's coordinates stood at begin.
        m_base = m_target.transform();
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
        // Only the groups flagged here are copied; the rest of the target's state stays as earlier
        // calls left it.
        const DirtyFlags dirty = changed.state();
        if (dirty & DirtyPen)
            m_target.setPen(changed.pen());
        if (dirty & DirtyBrush)
            m_target.setBrush(changed.brush());
        if (dirty & DirtyBrushOrigin)
            m_target.setBrushOrigin(changed.brushOrigin());
        if (dirty & DirtyFont)
            m_target.setFont(changed.font());
        // The transform before the clip, which is given in the coordinates of its time.
        if (dirty & DirtyTransform)
            m_target.setTransform(changed.transform() * m_base);
        if (dirty & DirtyClipRegion)
            m_target.setClipRegion(changed.clipRegion(), changed.clipOperation());
        if (dirty & DirtyClipPath)
            m_target.setClipPath(changed.clipPath(), changed.clipOperation());
        if (dirty & DirtyClipEnabled)
            m_target.setClipping(changed.isClipEnabled());
        if (dirty & DirtyHints) {
            // setRenderHints changes only the hints it is given, so all are cleared first;
            // otherwise one that the outer painter has dropped would stay on. Antialiasing with
            // LosslessImageRendering, for example, leaves just LosslessImageRendering on.
            m_target.setRenderHints(~QPainter::RenderHints(), false);
            m_target.setRenderHints(changed.renderHints() & ~smoothing, true);
        }
        if (dirty & DirtyCompositionMode)
            m_target.setCompositionMode(changed.compositionMode());
        if (dirty & DirtyOpacity)
            m_target.setOpacity(changed.opacity());
    }

    void drawPath(const QPainterPath &path) override { m_target.drawPath(path); }
    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override
    {
        // A polyline stays open and unfilled; of the closed shapes, only those not known to be
        // convex need a fill rule.
        if (mode == PolylineMode)
            m_target.drawPolyline(points, count);
        else if (mode == ConvexMode)
            m_target.drawConvexPolygon(points, count);
        else
            m_target.drawPolygon(points, count, mode == OddEvenMode ? Qt::OddEvenFill : Qt::WindingFill);
    }
    // For shapes, only the floating-point overloads are overridden: QPaintEngine's integer
    // versions convert their coordinates and call these.
    void drawRects(const QRectF *rects, int count) override { m_target.drawRects(rects, count); }
    void drawLines(const QLineF *lines, int count) override { m_target.drawLines(lines, count); }
    void drawEllipse(const QRectF &rect) override { m_target.drawEllipse(rect); }
    void drawPoints(const QPointF *points, int count) override { m_target.drawPoints(points, count); }
    void drawPixmap(const QRectF &rect, const QPixmap &pixmap, const QRectF &source) override
    {
        m_target.drawPixmap(rect, pixmap, source);
    }
    void drawImage(const QRectF &rect, const QImage &image, const QRectF &source,
                   Qt::ImageConversionFlags flags) override
    {
        m_target.drawImage(rect, image, source, flags);
    }
    void drawTiledPixmap(const QRectF &rect, const QPixmap &pixmap, const QPointF &offset) override
    {
        m_target.drawTiledPixmap(rect, pixmap, offset);
    }
    void drawTextItem(const QPointF &position, const QTextItem &item) override
    {
        m_target.drawTextItem(position, item);
    }

    Type type() const override { return QPaintEngine::User; }

private:
    // Borrowed, so it must outlive the engine and be active from begin to end.
    QPainter &m_target;
    QTransform m_base;
};

class AliasingDevice final : public QPaintDevice
{
public:
    AliasingDevice(QPainter &target, QSize size)
        : m_size(size)
        , m_engine(target)
    {
    }

    // QPainter asks a const device for a non-const engine, hence the mutable member.
    QPaintEngine *paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            // Millimetres follow from 96 dots per inch, the resolution reported below: 960 pixels
            // give 254 mm.
            return qRound(m_size.width() * 25.4 / 96);
        case PdmHeightMM:
            return qRound(m_size.height() * 25.4 / 96);
        case PdmNumColors:
            return 0;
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
            // Qt divides this metric by the same scale, so the ratio comes out as exactly 1.
            return int(devicePixelRatioFScale());
        }
        return QPaintDevice::metric(metric);
    }

private:
    QSize m_size;
    mutable AliasingEngine m_engine;
};

} // namespace

bool drawWithQtSvg(const QByteArray &document, QImage &image)
{
    QSvgRenderer renderer(document);
    // An unreadable document leaves the image untouched, as no painter is open on it yet.
    if (!renderer.isValid())
        return false;
    QPainter painter(&image);
    AliasingDevice device(painter, image.size());
    // The order of these three matters: they are destroyed in reverse, so this painter ends first
    // and the engine can still restore the one on the image.
    QPainter aliased(&device);
    renderer.render(&aliased, QRectF(0, 0, image.width(), image.height()));
    return true;
}
