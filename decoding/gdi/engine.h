// SPDX-License-Identifier: MIT
#pragma once

// The drawing engine of the metafile player: GDI's drawing model (objects, the drawing state
// with SaveDC and RestoreDC, the mapping from logical units to the output, clipping, shapes,
// text and blits) behind calls that take plain values, drawn onto a QPainter or, without one,
// only measured (the bounds of what is drawn, and the file's limits).
//
// The engine knows nothing of how records are stored: dispatch.cpp reads the 16-bit records
// of a Windows metafile and calls it, one call per record, and creation.cpp turns their object
// records into objects. An enhanced-metafile (EMF) reader plugs in at the same level: it reads
// its 32-bit records into the same values (points, rectangles, colour references, raster
// operation codes, objects) and calls the same engine, adding only the few calls EMF has and
// WMF lacks (world transforms, paths, Bezier curves), so both formats share one GDI model.
//
// How coordinates are mapped: a metafile draws in logical units; the mapping mode, window and
// viewport take them to a reference space ("D", the units of the placeable bounding box, or
// 96-dpi pixels for plain files), and the frame (the bounding box) is then stretched over the
// output. The two stages combine into one axis-aligned scale and offset per axis, kept in
// doubles; the painter itself always draws with the identity transform, so hatches, pattern
// brushes and cosmetic pens stay in device pixels and text stays upright under flipped axes.

#include "bitmaps.h"
#include "drawingcost.h"
#include "drawreport.h"
#include "objects.h"

#include <QByteArrayView>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

namespace tessik::decoding::gdi {

// How the metafile's reference space maps onto the output.
struct Frame
{
    double left = 0, top = 0, width = 1, height = 1; // the bounding box in reference units
    double unitsPerInch = 96; // reference units per inch
    bool placeable = false;
    bool windowAsFrame = false; // a plain file framed by its own window
};

// A reason playing stopped or a file is refused; empty while all is well.
struct Problem
{
    QString reason;
    bool fatal = false; // beyond a file limit: the file is refused
};

// Limits the engine enforces while playing.
struct EngineLimits
{
    int objects; // objects alive at once
    qint64 points; // points of all lines and shapes
    int saveDepth; // SaveDC nesting
};

// Beyond this many rectangles a clip region is replaced by its bounding box.
inline constexpr qint64 maxClipRects = 10000;

// Numbers in messages, grouped by thousands ("16,384").
QString grouped(qint64 n);

class Engine
{
public:
    // Draws onto `painter` (or only measures when it is null) over the rectangle (0, 0, out).
    Engine(const Frame &frame, QPainter *painter, QSize out, int objectSlots, const EngineLimits &limits);

    // --- Bookkeeping of the record reader
    void countRecord() { ++m_played; }
    void skip() { ++m_skipped; }
    bool fail(const QString &reason)
    {
        m_problem = { reason, true };
        return false;
    }
    bool stopped() const { return !m_problem.reason.isEmpty(); }
    const Problem &problem() const { return m_problem; }
    qint64 skipped() const { return m_skipped; }
    qint64 played() const { return m_played; }
    bool measuring() const { return m_painter == nullptr; }

    // Measuring: the bounds of what was drawn (in output units), and the first window set in an
    // (an)isotropic mode before anything was drawn.
    bool drewSomething() const { return m_drew; }
    QRectF drawnBounds() const { return m_bounds; }
    std::optional<QRectF> frameWindow() const { return m_frameWindow; }

    // --- Drawing state
    DcState &dc() { return m_dc; }
    const DcState &dc() const { return m_dc; }
    // A colour reference (red, green, blue, flags in its bytes from the low end); flags 1 make
    // the low word an index into the selected palette.
    QRgb color(quint32 ref) const;
    void setBkMode(int mode);
    void setRop2(int mode);
    void setPolyFillMode(int mode);

    // --- Mapping
    void setMapMode(int mode);
    void setWindowOrg(double x, double y, bool offset);
    void setWindowExt(double x, double y);
    void setViewportOrg(double x, double y, bool offset);
    void setViewportExt(double x, double y);
    void scaleExtent(bool window, int xNum, int xDen, int yNum, int yDen);
    bool saveDc();
    void restoreDc(int n);
    QPointF map(double x, double y) const
    {
        return { clampCoordinate(m_sx * x + m_tx), clampCoordinate(m_sy * y + m_ty) };
    }
    QRectF mapRect(int l, int t, int r, int b) const { return QRectF(map(l, t), map(r, b)).normalized(); }
    // The device pixels a mapped rectangle covers (edges rounded to the nearest pixel).
    static QRect deviceRect(const QRectF &r)
    {
        const int l = int(std::lround(r.left())), t = int(std::lround(r.top()));
        const int rr = int(std::lround(r.right())), bb = int(std::lround(r.bottom()));
        return QRect(QPoint(l, t), QPoint(rr - 1, bb - 1));
    }
    double scaleX() const { return m_sx; }
    double scaleY() const { return m_sy; }

    // --- Objects
    // Puts a new object into the lowest free slot; false (and the file refused) when the table
    // is full.
    bool create(Object object);
    // A creation record too short or unknown still takes a slot, so the indices of the objects
    // after it stay right; it is counted as skipped.
    bool createUnusable();
    const ObjectTable &objects() const { return m_objects; }
    void selectObject(quint16 index);
    void deleteObject(quint16 index);
    void selectPalette(quint16 index);
    // The selected palette's colours, or null when none is selected.
    const std::vector<QRgb> *selectedPalette() const;
    PaletteObject *selectedPaletteObject();
    // Whether a pattern brush of `pattern` may be held with those made before it (all of one
    // playing may hold 64 MiB); if so, it is counted.
    bool holdPattern(const QImage &pattern);

    // --- The drawing budget. Every call that draws counts its true cost before it draws, in
    // units of about one pixel written (about 4 ns of one core): the pixels it covers, the rows
    // each edge of a shape crosses and the segments and pixels of its outline (what the
    // rasteriser and the stroker pay for, drawingcost.h), the pixels of bitmaps and pattern
    // brushes it decodes or converts, the area a flood fill reaches, and a little for every
    // record. A call that would pass the budget (2^29 units, about two seconds of drawing, or
    // 16 times the output's pixels if that is more) is not drawn: drawing stops there and
    // problem() says so. Measuring costs nothing.
    bool spend(double work);
    // The same for one shape's fill and outline, which Qt draws without a pause: one that would
    // take more than a quarter of the budget (about half a second) is refused as well, so a stop
    // never waits longer than that.
    bool spendOnShape(double work);
    void setBudget(double budget) { m_budget = budget; }
    double remainingBudget() const { return measuring() ? 1e300 : std::max(0.0, m_budget - m_work); }
    static constexpr double defaultBudget = double(1 << 29);

    // A stop another thread may ask for: looked at by every spend() and stopAsked(), so drawing
    // ends within a record of it.
    void setStop(const DrawStop *stop) { m_stop = stop; }
    // Whether a stop was asked for (problem() then says so).
    bool stopAsked();

    // --- Shapes (shapes.cpp); coordinates in logical units
    void moveTo(int x, int y) { m_dc.cp = QPoint(x, y); }
    bool lineTo(int x, int y);
    bool rectangle(int left, int top, int right, int bottom);
    bool ellipse(int left, int top, int right, int bottom);
    bool roundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight);
    enum class ArcKind { Arc, Pie, Chord };
    bool arc(ArcKind kind, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
    bool polygon(const std::vector<QPoint> &points, bool closed);
    // Polygons of `counts[i]` points each, one after the other in `points`.
    bool polyPolygon(const std::vector<int> &counts, const std::vector<QPoint> &points);
    void setPixel(int x, int y, QRgb color);

    // --- Clipping, regions and flood fill (clipping.cpp)
    void clipRect(int left, int top, int right, int bottom, bool intersect);
    void offsetClip(int dx, int dy);
    void selectClip(const RegionObject *region);
    void fillRegion(const RegionObject &region, const BrushObject &brush);
    void frameRegion(const RegionObject &region, const BrushObject &brush, int width, int height);
    void paintRegion(const RegionObject &region) { fillRegion(region, m_dc.brush); }
    void invertRegion(const RegionObject &region);
    void floodFill(int x, int y, QRgb color, int mode);

    // --- Text (text.cpp). `dx` holds the record's spacing array (logical units, one per byte)
    // or is empty; `rect` is the ExtTextOut rectangle in device pixels for eto::opaque and
    // eto::clipped. `advanced` is text of GDI's advanced graphics mode (an enhanced metafile's
    // GM_ADVANCED): its glyphs take the mapping's whole shape, so a mapping that scales x and y
    // differently narrows or widens them with their spacing. Otherwise the glyphs keep the
    // font's own proportions at the height the mapping gives, as in the compatible mode.
    void text(int x, int y, QByteArrayView bytes, const std::vector<int> &dx, int options, const QRectF &rect,
              bool advanced = false);
    // The same for text already decoded; `dx` holds one entry a UTF-16 unit or is empty.
    void text(int x, int y, const QString &string, const std::vector<int> &dx, int options, const QRectF &rect,
              bool advanced = false);

    // --- Blits (blits.cpp). `image` is the source bitmap (null when measuring); its rectangle
    // sx, sy, sw, sh counts from the bottom row for bottom-up DIBs.
    void blit(quint32 rop, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh, const QImage &image,
              bool bottomUp);
    void patBlt(quint32 rop, int x, int y, int w, int h);
    // SetDIBitsToDevice of a band: the source rectangle sx, sy, w, h of a DIB drawn unstretched
    // with its top left at x, y, of which `band` holds the scan lines from `first` on (counted
    // from the bottom of a bottom-up DIB, from the top of a top-down one). Only the rows the
    // band holds are drawn, where they lie in the whole DIB.
    void scanLineBand(int x, int y, int w, int h, int sx, int sy, qint64 first, const Dib &band);

    // --- The few calls enhanced metafiles add (enhanced.cpp)
    // Sets the world transform (world to page units). Folded into the mapping when it only
    // scales and moves; otherwise set on the painter as a device-space transform, so what the
    // engine draws lands where the rotation or shear puts it.
    void setWorldTransform(const QTransform &world);
    // Fills (when `fill`) and outlines (when `stroke`) a path in logical units.
    bool drawLogicalPath(const QPainterPath &path, bool fill, bool stroke);
    // Combines the clip with a path in logical units (region modes: 1 and, 2 or, 3 xor, 4 diff,
    // 5 copy).
    void clipToLogicalPath(const QPainterPath &path, int mode);
    // Combines the clip with a region in pixels of the reference device (the frame's units);
    // an empty region with the copy mode removes the clip.
    void clipToReferenceRegion(const QRegion &region, int mode);
    // Draws a premultiplied ARGB image over the logical rectangle with source-over blending
    // and a constant alpha (0 ... 255) on top of the image's own.
    void alphaBlend(int dx, int dy, int dw, int dh, const QImage &image, int constantAlpha);

private:
    void combineClip(const QRegion &region, int mode);
    QRectF blitTarget(const QRectF &target) const;
    QPainterPath mapPath(const QPainterPath &logical) const;
    void ternaryBlit(quint8 index, const QRectF &dest, const QImage *image, const QRect &source, bool mirrorX,
                     bool mirrorY);
    static double clampCoordinate(double v)
    {
        constexpr double guardBand = 4.0 * 1024 * 1024;
        if (!std::isfinite(v))
            return 0;
        return std::clamp(v, -guardBand, guardBand);
    }
    void updateMapping();
    void applyWorldTransform();
    void fixIsotropic();
    QRectF boxShape(int left, int top, int right, int bottom) const;
    void noteWindow();

    bool countPoints(qint64 n);
    void addBounds(const QRectF &r);
    void applyClip();
    void applyRop2();
    QPen qpen() const;
    QBrush qbrush(const BrushObject &brush);
    // Fills and outlines a device-space path; `boxShape` for the shapes an inside-frame pen
    // keeps within their box, `gdiBox` for the boxes of Rectangle, Ellipse and RoundRect.
    void drawPath(const QPainterPath &path, bool fill, bool boxShape, bool gdiBox = false);
    void fillDevice(const QPainterPath &path, const QBrush &brush, QPainter::CompositionMode mode);
    QRegion deviceRegion(const RegionObject &region) const;
    std::vector<double> textAdvances(const QString &string, const std::vector<double> &dx, const QFontMetricsF &metrics,
                                     double unit) const;
    QPointF textOffset(double total, const QFontMetricsF &metrics) const;

    Frame m_frame;
    QPainter *m_painter;
    QSize m_out;
    EngineLimits m_limits;
    DcState m_dc;
    std::vector<DcState> m_saved;
    qint64 m_savesBeyondCap = 0;
    ObjectTable m_objects;
    qsizetype m_patternBytes = 0;
    // The last monochrome pattern brought to the text and background colours, for reuse.
    struct MonoTile
    {
        qint64 key = 0;
        QRgb text = 0, background = 0;
        QImage tile;
    } m_monoTile;

    double m_outScaleX = 1, m_outScaleY = 1;
    double m_sx = 1, m_sy = 1, m_tx = 0, m_ty = 0;
    bool m_clipDirty = true;
    QTransform m_deviceTransform; // the part of a world transform the mapping cannot hold

    qint64 m_points = 0;
    qint64 m_glyphs = 0;
    double m_work = 0;
    double m_budget = 0;
    const DrawStop *m_stop = nullptr;
    DrawingCost m_cost;
    bool m_directPixels = false; // the device is one whose pixels a cosmetic pen writes itself
    Problem m_problem;
    qint64 m_skipped = 0;
    qint64 m_played = 0;

    bool m_drew = false;
    QRectF m_bounds;
    bool m_windowExtSet = false;
    std::optional<QSizeF> m_textWindow; // a window extent set in MM_TEXT, for the frame only
    std::optional<QRectF> m_frameWindow;
};

// Draws a metafile onto `painter` at `size`: `play` plays its records into an engine made of
// `frame`, `objectSlots` and `limits`, held to `budget` when it is above 0 and ended soon after
// `stop` is set. Qt's thread pool has a thread for it first (drawingthreads.h), the painter's
// state is kept, and a drawing short of memory (std::bad_alloc from any call) ends as such.
DrawReport drawMetafile(QPainter &painter, QSize size, const Frame &frame, int objectSlots, const EngineLimits &limits,
                        double budget, const DrawStop *stop, const std::function<void(Engine &)> &play);

} // namespace tessik::decoding::gdi
