#include "wmfplayer.h"

#include "wmfbitmaps.h"
#include "wmftext.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <variant>

// How coordinates are mapped. A metafile draws in logical units; the mapping mode, window and
// viewport take them to a reference space ("D", the units of the placeable bounding box, or
// 96-dpi pixels for plain files), and the frame (the bounding box) is then stretched over the
// output. The two stages combine into one axis-aligned scale and offset per axis, kept in
// doubles; the painter itself always draws with the identity transform, so hatches, pattern
// brushes and cosmetic pens stay in device pixels and text stays upright under flipped axes.

namespace tessik::platform {

using wmf::BlitOp;
using wmf::blitOp;
using wmf::decodeBitmap16;
using wmf::decodePackedDib;
using wmf::Dib;
using wmf::hatchTile;

namespace {

// Record functions, by their low byte (the low bytes are unique; the high byte only counts
// parameter words and is not reliable).
enum Function : quint8 {
    fnEof = 0x00,
    fnSetBkColor = 0x01,
    fnSetBkMode = 0x02,
    fnSetMapMode = 0x03,
    fnSetRop2 = 0x04,
    fnSetPolyFillMode = 0x06,
    fnSetStretchBltMode = 0x07,
    fnSetTextCharExtra = 0x08,
    fnSetTextColor = 0x09,
    fnSetWindowOrg = 0x0B,
    fnSetWindowExt = 0x0C,
    fnSetViewportOrg = 0x0D,
    fnSetViewportExt = 0x0E,
    fnOffsetWindowOrg = 0x0F,
    fnScaleWindowExt = 0x10,
    fnOffsetViewportOrg = 0x11,
    fnScaleViewportExt = 0x12,
    fnLineTo = 0x13,
    fnMoveTo = 0x14,
    fnExcludeClipRect = 0x15,
    fnIntersectClipRect = 0x16,
    fnArc = 0x17,
    fnEllipse = 0x18,
    fnFloodFill = 0x19,
    fnPie = 0x1A,
    fnRectangle = 0x1B,
    fnRoundRect = 0x1C,
    fnPatBlt = 0x1D,
    fnSaveDc = 0x1E,
    fnSetPixel = 0x1F,
    fnOffsetClipRgn = 0x20,
    fnTextOut = 0x21,
    fnBitBlt = 0x22,
    fnStretchBlt = 0x23,
    fnPolygon = 0x24,
    fnPolyline = 0x25,
    fnEscape = 0x26,
    fnRestoreDc = 0x27,
    fnFillRegion = 0x28,
    fnFrameRegion = 0x29,
    fnInvertRegion = 0x2A,
    fnPaintRegion = 0x2B,
    fnSelectClipRegion = 0x2C,
    fnSelectObject = 0x2D,
    fnSetTextAlign = 0x2E,
    fnChord = 0x30,
    fnExtTextOut = 0x32,
    fnSetDibToDev = 0x33,
    fnSelectPalette = 0x34,
    fnRealizePalette = 0x35,
    fnAnimatePalette = 0x36,
    fnSetPalEntries = 0x37,
    fnPolyPolygon = 0x38,
    fnResizePalette = 0x39,
    fnDibBitBlt = 0x40,
    fnDibStretchBlt = 0x41,
    fnDibCreatePatternBrush = 0x42,
    fnStretchDib = 0x43,
    fnExtFloodFill = 0x48,
    fnDeleteObject = 0xF0,
    fnCreatePalette = 0xF7,
    fnCreateBrush = 0xF8,
    fnCreatePatternBrush = 0xF9,
    fnCreatePenIndirect = 0xFA,
    fnCreateFontIndirect = 0xFB,
    fnCreateBrushIndirect = 0xFC,
    fnCreateBitmapIndirect = 0xFD,
    fnCreateBitmap = 0xFE,
    fnCreateRegion = 0xFF,
};

// Records that change only state the player does not use: applied by doing nothing, not
// counted as skipped.
bool isHarmlessNoOp(quint8 fn)
{
    switch (fn) {
    case 0x05: // SETRELABS
    case 0x31: // SETMAPPERFLAGS
    case 0x0A: // SETTEXTJUSTIFICATION
    case fnRealizePalette:
        return true;
    default:
        return false;
    }
}

enum MapMode { mmText = 1, mmLoMetric, mmHiMetric, mmLoEnglish, mmHiEnglish, mmTwips, mmIsotropic, mmAnisotropic };

// Inches per logical unit of the fixed mapping modes.
double unitInches(int mode)
{
    switch (mode) {
    case mmLoMetric:
        return 1.0 / 254.0;
    case mmHiMetric:
        return 1.0 / 2540.0;
    case mmLoEnglish:
        return 1.0 / 100.0;
    case mmHiEnglish:
        return 1.0 / 1000.0;
    case mmTwips:
        return 1.0 / 1440.0;
    default:
        return 0;
    }
}

// The parameters of one record, read through bounds checks: a word past the end reads as 0.
struct Params
{
    const uchar *data = nullptr;
    qsizetype bytes = 0;

    qsizetype words() const { return bytes / 2; }
    quint16 u16(qsizetype w) const
    {
        const qsizetype b = w * 2;
        return b >= 0 && b + 2 <= bytes ? quint16(data[b] | data[b + 1] << 8) : quint16(0);
    }
    int i16(qsizetype w) const { return qint16(u16(w)); }
    quint32 u32(qsizetype w) const { return quint32(u16(w)) | quint32(u16(w + 1)) << 16; }
    quint8 u8(qsizetype b) const { return b >= 0 && b < bytes ? data[b] : quint8(0); }
    QByteArrayView fromByte(qsizetype b) const
    {
        if (b < 0 || b >= bytes)
            return {};
        return QByteArrayView(data + b, bytes - b);
    }
};

struct PenObject
{
    quint16 style = 0;
    int width = 0;
    QRgb color = qRgb(0, 0, 0);
};

struct BrushObject
{
    quint16 style = 0; // 0 solid, 1 null, 2 hatched, 3 and 5/6 pattern
    QRgb color = qRgb(255, 255, 255);
    quint16 hatch = 0;
    QImage pattern; // for pattern brushes
    bool monoPattern = false; // a 1-bit Bitmap16 pattern: 0 bits text colour, 1 bits background
};

struct FontObject
{
    int height = 0;
    int width = 0;
    int escapement = 0;
    int weight = 0;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int charSet = 0;
    int pitchAndFamily = 0;
    QString face;
};

struct PaletteObject
{
    std::vector<QRgb> colors;
};

struct RegionObject
{
    std::vector<QRect> rects; // in logical units, right and bottom exclusive
};

struct Placeholder
{
};

// An empty slot is monostate; a creation record the player cannot use still takes a slot
// (Placeholder), or every later index would point at the wrong object.
using Object
    = std::variant<std::monostate, Placeholder, PenObject, BrushObject, FontObject, PaletteObject, RegionObject>;

// The playback state that SaveDC saves and RestoreDC brings back.
struct DcState
{
    PenObject pen;
    BrushObject brush;
    FontObject font;
    int paletteSlot = -1;
    QRgb textColor = qRgb(0, 0, 0);
    QRgb bkColor = qRgb(255, 255, 255);
    int bkMode = 2; // OPAQUE
    int rop2 = 13; // R2_COPYPEN
    int fillMode = 1;
    int textAlign = 0;
    int charExtra = 0;
    int mapMode = mmAnisotropic;
    double wOx = 0, wOy = 0, wEx = 1, wEy = 1;
    double vOx = 0, vOy = 0, vEx = 1, vEy = 1;
    QPoint cp;
    bool clipped = false;
    QRegion clip; // in device pixels; used when clipped
};

inline constexpr double guardBand = 4.0 * 1024 * 1024;
inline constexpr qint64 maxClipRects = 10000;
inline constexpr qsizetype maxPatternBytes = qsizetype(64) * 1024 * 1024;
inline constexpr qint64 maxGlyphs = 1'000'000;

double clampCoordinate(double v)
{
    if (!std::isfinite(v))
        return 0;
    return std::clamp(v, -guardBand, guardBand);
}

QString grouped(qint64 n)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(n);
}

QRgb colorAt(const Params &p, qsizetype w)
{
    const quint16 lo = p.u16(w);
    const quint16 hi = p.u16(w + 1);
    return qRgb(lo & 0xFF, lo >> 8, hi & 0xFF);
}

// The record's colour flags byte: 1 means the low word is an index into the selected palette.
bool isPaletteIndex(const Params &p, qsizetype w)
{
    return (p.u16(w + 1) >> 8) == 1;
}

// A reason playing stopped or a file is refused; empty while all is well.
struct Problem
{
    QString reason;
    bool fatal = false; // beyond a file limit: the file is refused
};

} // namespace

// The player: runs the records either to measure (no painter: collects the bounds of what is
// drawn and checks the file's limits) or to draw.
class WmfEngine
{
public:
    WmfEngine(const WmfPicture::Frame &frame, QPainter *painter, QSize out, int objectSlots)
        : m_frame(frame)
        , m_painter(painter)
        , m_out(out)
    {
        m_objects.resize(size_t(std::clamp(objectSlots, 16, 4096)));
        if (frame.placeable || frame.windowAsFrame) {
            m_dc.mapMode = mmAnisotropic;
            m_dc.wOx = m_dc.vOx = frame.left;
            m_dc.wOy = m_dc.vOy = frame.top;
            m_dc.wEx = m_dc.vEx = frame.width;
            m_dc.wEy = m_dc.vEy = frame.height;
        } else {
            m_dc.mapMode = mmText;
        }
        m_outScaleX = double(out.width()) / frame.width;
        m_outScaleY = double(out.height()) / frame.height;
        const double pixels = double(out.width()) * out.height();
        m_budget = std::max(double(1 << 28), 16.0 * pixels);
        updateMapping();
        if (m_painter) {
            m_painter->setRenderHint(QPainter::Antialiasing, false);
            m_painter->setRenderHint(QPainter::TextAntialiasing, false);
            m_painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
            m_painter->setTransform(QTransform());
            m_painter->setClipping(false);
        }
    }

    // Plays one record. Returns false when playing must stop (end of file, a limit, the budget).
    bool play(quint8 fn, const Params &p);

    const Problem &problem() const { return m_problem; }
    qint64 skipped() const { return m_skipped; }
    qint64 played() const { return m_played; }

    // Measuring: the bounds of what was drawn (in output units), and the first window set in an
    // (an)isotropic mode before anything was drawn.
    bool drewSomething() const { return m_drew; }
    QRectF drawnBounds() const { return m_bounds; }
    std::optional<QRectF> frameWindow() const { return m_frameWindow; }

private:
    bool measuring() const { return m_painter == nullptr; }

    void skip() { ++m_skipped; }
    bool fail(const QString &reason)
    {
        m_problem = { reason, true };
        return false;
    }

    // Mapping
    void updateMapping();
    void fixIsotropic();
    QPointF map(double x, double y) const
    {
        return { clampCoordinate(m_sx * x + m_tx), clampCoordinate(m_sy * y + m_ty) };
    }
    QRectF mapRect(int l, int t, int r, int b) const { return QRectF(map(l, t), map(r, b)).normalized(); }
    QRect deviceRect(const QRectF &r) const
    {
        const int l = int(std::lround(r.left())), t = int(std::lround(r.top()));
        const int rr = int(std::lround(r.right())), bb = int(std::lround(r.bottom()));
        return QRect(QPoint(l, t), QPoint(rr - 1, bb - 1));
    }
    void noteWindow();

    // Objects
    int freeSlot();
    bool create(Object object);
    bool createUnusable();
    const Object *objectAt(quint16 index) const
    {
        return index < m_objects.size() && !std::holds_alternative<std::monostate>(m_objects[index]) ? &m_objects[index]
                                                                                                     : nullptr;
    }
    QRgb color(const Params &p, qsizetype w) const;
    const std::vector<QRgb> *selectedPalette() const;

    // Drawing
    bool spend(double work);
    bool countPoints(qint64 n);
    void addBounds(const QRectF &r);
    void applyClip();
    bool setRop2();
    QPen qpen() const;
    QBrush qbrush(const BrushObject &brush) const;
    void drawPath(const QPainterPath &path, bool fill, bool boxShape);
    void fillDevice(const QPainterPath &path, const QBrush &brush, QPainter::CompositionMode mode);
    void arcShape(const Params &p, int kind);
    void polyPolygon(const Params &p);
    void text(int x, int y, QByteArrayView bytes, const std::vector<int> &dx, int options, const QRectF &rect);
    void blit(quint32 rop, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh, const QImage &image,
              bool bottomUp);
    void patBlt(quint32 rop, int x, int y, int w, int h);
    void clipRect(const Params &p, bool intersect);
    void selectClip(const RegionObject *region);
    QRegion deviceRegion(const RegionObject &region) const;
    void regionRecord(quint8 fn, const Params &p);
    void floodFill(const Params &p, bool extended);
    bool createObject(quint8 fn, const Params &p);
    void restoreDc(int n);

    WmfPicture::Frame m_frame;
    QPainter *m_painter;
    QSize m_out;
    DcState m_dc;
    std::vector<DcState> m_saved;
    qint64 m_savesBeyondCap = 0;
    std::vector<Object> m_objects;
    int m_alive = 0;
    qsizetype m_patternBytes = 0;

    double m_outScaleX = 1, m_outScaleY = 1;
    double m_sx = 1, m_sy = 1, m_tx = 0, m_ty = 0;
    bool m_clipDirty = true;

    qint64 m_points = 0;
    qint64 m_glyphs = 0;
    double m_work = 0;
    double m_budget = 0;
    Problem m_problem;
    qint64 m_skipped = 0;
    qint64 m_played = 0;

    bool m_drew = false;
    QRectF m_bounds;
    bool m_windowExtSet = false;
    std::optional<QRectF> m_frameWindow;
};

void WmfEngine::updateMapping()
{
    double ax = 1, ay = 1, bx = 0, by = 0;
    const DcState &d = m_dc;
    switch (d.mapMode) {
    case mmIsotropic:
    case mmAnisotropic:
        ax = d.vEx / d.wEx;
        ay = d.vEy / d.wEy;
        bx = d.vOx - d.wOx * ax;
        by = d.vOy - d.wOy * ay;
        break;
    case mmText:
        bx = d.vOx - d.wOx;
        by = d.vOy - d.wOy;
        break;
    default: {
        const double k = unitInches(d.mapMode) * m_frame.unitsPerInch;
        ax = k;
        ay = -k;
        bx = d.vOx - d.wOx * ax;
        by = d.vOy - d.wOy * ay;
        break;
    }
    }
    m_sx = ax * m_outScaleX;
    m_sy = ay * m_outScaleY;
    m_tx = (bx - m_frame.left) * m_outScaleX;
    m_ty = (by - m_frame.top) * m_outScaleY;
}

// In the isotropic mode GDI shrinks the viewport extent on the axis with the larger scale so
// both scales are equal, keeping signs; the origin stays put.
void WmfEngine::fixIsotropic()
{
    if (m_dc.mapMode != mmIsotropic)
        return;
    const double xs = std::abs(m_dc.vEx / m_dc.wEx);
    const double ys = std::abs(m_dc.vEy / m_dc.wEy);
    if (xs > ys) {
        const double v = std::round(m_dc.vEx * ys / xs);
        m_dc.vEx = v == 0 ? (m_dc.vEx < 0 ? -1 : 1) : v;
    } else if (ys > xs) {
        const double v = std::round(m_dc.vEy * xs / ys);
        m_dc.vEy = v == 0 ? (m_dc.vEy < 0 ? -1 : 1) : v;
    }
}

void WmfEngine::noteWindow()
{
    if (measuring() && !m_drew && m_windowExtSet && (m_dc.mapMode == mmAnisotropic || m_dc.mapMode == mmIsotropic))
        m_frameWindow = QRectF(m_dc.wOx, m_dc.wOy, m_dc.wEx, m_dc.wEy);
}

int WmfEngine::freeSlot()
{
    for (size_t i = 0; i < m_objects.size(); ++i) {
        if (std::holds_alternative<std::monostate>(m_objects[i]))
            return int(i);
    }
    if (m_objects.size() >= size_t(maxWmfObjects))
        return -1;
    m_objects.resize(std::min(m_objects.size() * 2, size_t(maxWmfObjects)));
    return freeSlot();
}

bool WmfEngine::create(Object object)
{
    const int slot = freeSlot();
    if (slot < 0)
        return fail(QStringLiteral("it holds more than %1 objects at once, more than Tessik plays")
                        .arg(grouped(maxWmfObjects)));
    m_objects[size_t(slot)] = std::move(object);
    ++m_alive;
    return true;
}

// An object record too short or unknown still takes a slot, as it does in the system's own
// player, so the indices of the objects after it stay right; it is counted as skipped.
bool WmfEngine::createUnusable()
{
    skip();
    return create(Placeholder {});
}

const std::vector<QRgb> *WmfEngine::selectedPalette() const
{
    if (m_dc.paletteSlot < 0)
        return nullptr;
    const Object *o = objectAt(quint16(m_dc.paletteSlot));
    const auto *palette = o ? std::get_if<PaletteObject>(o) : nullptr;
    return palette ? &palette->colors : nullptr;
}

QRgb WmfEngine::color(const Params &p, qsizetype w) const
{
    if (isPaletteIndex(p, w)) {
        const std::vector<QRgb> *palette = selectedPalette();
        const quint16 index = p.u16(w);
        if (palette && index < palette->size())
            return (*palette)[index];
        return qRgb(0, 0, 0);
    }
    return colorAt(p, w);
}

bool WmfEngine::spend(double work)
{
    if (measuring())
        return true;
    m_work += work;
    if (m_work > m_budget) {
        m_problem = { QStringLiteral("drawing stopped: the picture asks for more work than Tessik spends on one "
                                     "metafile (about %1 pixels touched)")
                          .arg(grouped(qint64(m_budget))),
                      false };
        return false;
    }
    return true;
}

bool WmfEngine::countPoints(qint64 n)
{
    m_points += n;
    if (m_points > maxWmfPoints)
        return fail(QStringLiteral("its lines and shapes have more than %1 points in all, more than Tessik plays")
                        .arg(grouped(maxWmfPoints)));
    return true;
}

void WmfEngine::addBounds(const QRectF &r)
{
    if (!measuring())
        return;
    if (!m_drew) {
        noteWindow();
        m_drew = true;
        m_bounds = r;
    } else {
        m_bounds = m_bounds.united(r);
    }
    // QRectF::united ignores empty rectangles; keep lines and points.
    m_bounds.setLeft(std::min(m_bounds.left(), r.left()));
    m_bounds.setTop(std::min(m_bounds.top(), r.top()));
    m_bounds.setRight(std::max(m_bounds.right(), r.right()));
    m_bounds.setBottom(std::max(m_bounds.bottom(), r.bottom()));
}

void WmfEngine::applyClip()
{
    if (!m_clipDirty || measuring())
        return;
    m_clipDirty = false;
    if (m_dc.clipped)
        m_painter->setClipRegion(m_dc.clip, Qt::ReplaceClip);
    else
        m_painter->setClipping(false);
}

// Sets the composition for pen and brush output; false when nothing is to be drawn (R2_NOP).
bool WmfEngine::setRop2()
{
    if (measuring())
        return m_dc.rop2 != 11;
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    switch (m_dc.rop2) {
    case 1:
        mode = QPainter::RasterOp_ClearDestination;
        break;
    case 2:
        mode = QPainter::RasterOp_NotSourceAndNotDestination;
        break;
    case 3:
        mode = QPainter::RasterOp_NotSourceAndDestination;
        break;
    case 4:
        mode = QPainter::RasterOp_NotSource;
        break;
    case 5:
        mode = QPainter::RasterOp_SourceAndNotDestination;
        break;
    case 6:
        mode = QPainter::RasterOp_NotDestination;
        break;
    case 7:
        mode = QPainter::RasterOp_SourceXorDestination;
        break;
    case 8:
        mode = QPainter::RasterOp_NotSourceOrNotDestination;
        break;
    case 9:
        mode = QPainter::RasterOp_SourceAndDestination;
        break;
    case 10:
        mode = QPainter::RasterOp_NotSourceXorDestination;
        break;
    case 11:
        return false;
    case 12:
        mode = QPainter::RasterOp_NotSourceOrDestination;
        break;
    case 14:
        mode = QPainter::RasterOp_SourceOrNotDestination;
        break;
    case 15:
        mode = QPainter::RasterOp_SourceOrDestination;
        break;
    case 16:
        mode = QPainter::RasterOp_SetDestination;
        break;
    default:
        break;
    }
    m_painter->setCompositionMode(mode);
    return true;
}

QPen WmfEngine::qpen() const
{
    const PenObject &pen = m_dc.pen;
    const int style = pen.style & 0x0F;
    if (style == 5)
        return QPen(Qt::NoPen);
    double width = pen.width == 0 ? 1.0 : std::abs(pen.width * m_sx);
    const double diagonal = std::hypot(double(m_out.width()), double(m_out.height()));
    width = std::clamp(width, 1.0, std::max(2.0 * diagonal, 1.0));
    QPen q(QColor(pen.color), width < 1.5 ? 0.0 : width);
    switch (pen.style & 0x0F00) {
    case 0x0100:
        q.setCapStyle(Qt::SquareCap);
        break;
    case 0x0200:
        q.setCapStyle(Qt::FlatCap);
        break;
    default:
        q.setCapStyle(Qt::RoundCap);
        break;
    }
    switch (pen.style & 0xF000) {
    case 0x1000:
        q.setJoinStyle(Qt::BevelJoin);
        break;
    case 0x2000:
        q.setJoinStyle(Qt::MiterJoin);
        q.setMiterLimit(10);
        break;
    default:
        q.setJoinStyle(Qt::RoundJoin);
        break;
    }
    // Dashes exist only for pens one device pixel wide; wider ones are solid.
    if (width < 1.5) {
        switch (style) {
        case 1:
            q.setDashPattern({ 18, 6 });
            break;
        case 2:
        case 8:
            q.setDashPattern({ 3, 3 });
            break;
        case 3:
            q.setDashPattern({ 9, 6, 3, 6 });
            break;
        case 4:
            q.setDashPattern({ 9, 3, 3, 3, 3, 3 });
            break;
        default:
            break;
        }
        q.setCapStyle(Qt::FlatCap);
    }
    return q;
}

QBrush WmfEngine::qbrush(const BrushObject &brush) const
{
    switch (brush.style) {
    case 1:
        return QBrush(Qt::NoBrush);
    case 2:
        return QBrush(hatchTile(brush.hatch, brush.color, m_dc.bkMode == 2, m_dc.bkColor));
    case 3:
    case 5:
    case 6:
        if (!brush.pattern.isNull()) {
            if (brush.monoPattern) {
                QImage tile = brush.pattern.copy();
                for (int y = 0; y < tile.height(); ++y) {
                    auto *row = reinterpret_cast<QRgb *>(tile.scanLine(y));
                    for (int x = 0; x < tile.width(); ++x)
                        row[x] = qRed(row[x]) ? m_dc.bkColor : m_dc.textColor;
                }
                return QBrush(tile);
            }
            return QBrush(brush.pattern);
        }
        return QBrush(QColor(brush.color));
    default:
        return QBrush(QColor(brush.color));
    }
}

// Fills (with the brush) and outlines (with the pen) a device-space path, with the current
// ROP2, clip and budget. Box shapes with an inside-frame pen keep their stroke inside the box.
void WmfEngine::drawPath(const QPainterPath &path, bool fill, bool boxShape)
{
    const QRectF box = path.controlPointRect();
    if (measuring()) {
        if (m_dc.rop2 != 11)
            addBounds(box);
        return;
    }
    if (m_dc.rop2 == 11)
        return;
    const QPen pen = qpen();
    // An inside-frame pen keeps the outline of a box shape inside the box.
    QPainterPath shrunk;
    if (boxShape && (m_dc.pen.style & 0x0F) == 6 && pen.widthF() > 1 && box.width() > pen.widthF()
        && box.height() > pen.widthF()) {
        const QRectF inner = box.adjusted(pen.widthF() / 2, pen.widthF() / 2, -pen.widthF() / 2, -pen.widthF() / 2);
        shrunk = QTransform()
                     .translate(inner.left(), inner.top())
                     .scale(inner.width() / box.width(), inner.height() / box.height())
                     .translate(-box.left(), -box.top())
                     .map(path);
    }
    const QPainterPath &shape = shrunk.isEmpty() ? path : shrunk;
    const QBrush brush = fill ? qbrush(m_dc.brush) : QBrush(Qt::NoBrush);
    const double visible = QRectF(QPointF(0, 0), QSizeF(m_out))
                               .intersected(box.adjusted(-pen.widthF(), -pen.widthF(), pen.widthF(), pen.widthF()))
                               .width();
    const double area = visible * std::min(box.height() + 2 * pen.widthF(), double(m_out.height()));
    // Points cost more than pixels: each is a rasteriser edge.
    if (!spend(std::max(area, 0.0) + 64.0 * double(path.elementCount())))
        return;
    applyClip();
    setRop2();
    if (brush.style() != Qt::NoBrush) {
        m_painter->setPen(Qt::NoPen);
        m_painter->setBrush(brush);
        m_painter->drawPath(shape);
    }
    if (pen.style() != Qt::NoPen) {
        // In the opaque background mode the gaps of a dashed line take the background colour.
        if (pen.style() == Qt::CustomDashLine && m_dc.bkMode == 2) {
            QPen under = pen;
            under.setStyle(Qt::SolidLine);
            under.setColor(QColor(m_dc.bkColor));
            m_painter->setPen(under);
            m_painter->setBrush(Qt::NoBrush);
            m_painter->drawPath(shape);
        }
        m_painter->setPen(pen);
        m_painter->setBrush(Qt::NoBrush);
        m_painter->drawPath(shape);
    }
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void WmfEngine::fillDevice(const QPainterPath &path, const QBrush &brush, QPainter::CompositionMode mode)
{
    const QRectF box = path.controlPointRect();
    if (measuring()) {
        addBounds(box);
        return;
    }
    const QRectF visible = QRectF(QPointF(0, 0), QSizeF(m_out)).intersected(box);
    if (!spend(visible.width() * visible.height() + 1))
        return;
    applyClip();
    m_painter->setCompositionMode(mode);
    m_painter->fillPath(path, brush);
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// Arc (0), Pie (1) and Chord (2): the box and the two radial points are mapped to device space
// first; GDI draws counter-clockwise in device space whatever the mapping's flips.
void WmfEngine::arcShape(const Params &p, int kind)
{
    const QPointF end = map(p.i16(1), p.i16(0));
    const QPointF start = map(p.i16(3), p.i16(2));
    const QRectF box = mapRect(p.i16(7), p.i16(6), p.i16(5), p.i16(4));
    if (box.width() <= 0 || box.height() <= 0)
        return;
    const QPointF c = box.center();
    const double rx = box.width() / 2, ry = box.height() / 2;
    const auto angle
        = [&](QPointF pt) { return std::atan2(-(pt.y() - c.y()) / ry, (pt.x() - c.x()) / rx) * 180.0 / M_PI; };
    const double a0 = angle(start);
    double sweep = angle(end) - a0;
    while (sweep <= 0)
        sweep += 360;
    while (sweep > 360)
        sweep -= 360;
    if (std::abs(sweep - 360) < 1e-9 || std::abs(sweep) < 1e-9)
        sweep = 360;
    QPainterPath path;
    if (kind == 1) {
        path.moveTo(c);
        path.arcTo(box, a0, sweep);
        path.closeSubpath();
    } else {
        path.arcMoveTo(box, a0);
        path.arcTo(box, a0, sweep);
        if (kind == 2)
            path.closeSubpath();
    }
    drawPath(path, kind != 0, true);
}

void WmfEngine::polyPolygon(const Params &p)
{
    const int polygons = p.u16(0);
    if (polygons == 0 || 1 + polygons > p.words())
        return skip();
    qint64 total = 0;
    for (int i = 0; i < polygons; ++i)
        total += p.u16(1 + i);
    if (1 + polygons + 2 * total > p.words())
        return skip();
    if (!countPoints(total))
        return;
    QPainterPath path;
    path.setFillRule(m_dc.fillMode == 2 ? Qt::WindingFill : Qt::OddEvenFill);
    qsizetype w = 1 + polygons;
    for (int i = 0; i < polygons; ++i) {
        const int n = p.u16(1 + i);
        QPolygonF polygon;
        polygon.reserve(n + 1);
        for (int k = 0; k < n; ++k, w += 2)
            polygon << map(p.i16(w), p.i16(w + 1));
        if (n >= 2) {
            path.addPolygon(polygon);
            path.closeSubpath();
        }
    }
    drawPath(path, true, false);
}

QRegion WmfEngine::deviceRegion(const RegionObject &region) const
{
    QRegion result;
    qint64 count = 0;
    for (const QRect &r : region.rects) {
        const QRect d = deviceRect(mapRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()));
        if (++count > maxClipRects) {
            result = QRegion(result.boundingRect().united(d));
            continue;
        }
        result += d;
        if (result.rectCount() > maxClipRects)
            result = QRegion(result.boundingRect());
    }
    return result;
}

void WmfEngine::clipRect(const Params &p, bool intersect)
{
    if (measuring())
        return;
    const QRect r = deviceRect(mapRect(p.i16(3), p.i16(2), p.i16(1), p.i16(0)));
    if (intersect) {
        m_dc.clip = m_dc.clipped ? m_dc.clip.intersected(r) : QRegion(r);
    } else {
        // Excluding from no clip at all starts from the whole output.
        const QRegion base = m_dc.clipped ? m_dc.clip : QRegion(QRect(QPoint(0, 0), m_out));
        m_dc.clip = base.subtracted(r);
        if (m_dc.clip.rectCount() > maxClipRects)
            m_dc.clip = QRegion(m_dc.clip.boundingRect());
    }
    m_dc.clipped = true;
    m_clipDirty = true;
}

void WmfEngine::selectClip(const RegionObject *region)
{
    if (measuring())
        return;
    if (!region) {
        m_dc.clipped = false;
        m_dc.clip = QRegion();
    } else {
        m_dc.clip = deviceRegion(*region);
        m_dc.clipped = true;
    }
    m_clipDirty = true;
}

// FillRegion, FrameRegion, PaintRegion and InvertRegion. Writers disagree on the order of the
// region and brush indices of the first two, so the objects' types decide.
void WmfEngine::regionRecord(quint8 fn, const Params &p)
{
    const auto regionAt = [this](quint16 i) {
        const Object *o = objectAt(i);
        return o ? std::get_if<RegionObject>(o) : nullptr;
    };
    const auto brushAt = [this](quint16 i) {
        const Object *o = objectAt(i);
        return o ? std::get_if<BrushObject>(o) : nullptr;
    };
    const RegionObject *region = nullptr;
    const BrushObject *brush = nullptr;
    int frameWidth = 1, frameHeight = 1; // logical units
    if (fn == fnFillRegion) {
        region = regionAt(p.u16(0)) ? regionAt(p.u16(0)) : regionAt(p.u16(1));
        brush = brushAt(p.u16(1)) ? brushAt(p.u16(1)) : brushAt(p.u16(0));
    } else if (fn == fnFrameRegion) {
        if (regionAt(p.u16(0)) && brushAt(p.u16(1))) { // region, brush, height, width
            region = regionAt(p.u16(0));
            brush = brushAt(p.u16(1));
            frameHeight = p.i16(2);
            frameWidth = p.i16(3);
        } else { // height, width, brush, region
            region = regionAt(p.u16(3));
            brush = brushAt(p.u16(2));
            frameHeight = p.i16(0);
            frameWidth = p.i16(1);
        }
    } else {
        region = regionAt(p.u16(0));
        brush = &m_dc.brush;
    }
    if (!region || !brush)
        return skip();
    const QRegion device = deviceRegion(*region);
    QPainterPath path;
    if (fn == fnFrameRegion) {
        const int fw = std::clamp(int(std::lround(std::abs(frameWidth * m_sx))), 1, std::max(1, m_out.width()));
        const int fh = std::clamp(int(std::lround(std::abs(frameHeight * m_sy))), 1, std::max(1, m_out.height()));
        const QRegion inner = device.translated(fw, 0)
                                  .intersected(device.translated(-fw, 0))
                                  .intersected(device.translated(0, fh))
                                  .intersected(device.translated(0, -fh));
        path.addRegion(device.subtracted(inner));
    } else {
        path.addRegion(device);
    }
    if (fn == fnInvertRegion)
        fillDevice(path, QBrush(Qt::white), QPainter::RasterOp_NotDestination);
    else
        fillDevice(path, qbrush(*brush), QPainter::CompositionMode_SourceOver);
}

// Flood fills read the picture drawn so far, so they work only when drawing into a QImage.
// The fill is a scanline fill with an explicit stack, bounded by the output's pixels.
void WmfEngine::floodFill(const Params &p, bool extended)
{
    const int mode = extended ? p.u16(0) : 0; // 0 FLOODFILLBORDER, 1 FLOODFILLSURFACE
    const qsizetype base = extended ? 1 : 0;
    const QRgb target = color(p, base);
    const QPointF at = map(p.i16(base + 3), p.i16(base + 2));
    if (measuring()) {
        addBounds(QRectF(at, QSizeF(0, 0)));
        return;
    }
    auto *image = dynamic_cast<QImage *>(m_painter->device());
    if (!image || image->depth() != 32 || m_dc.brush.style == 1)
        return skip();
    const int w = image->width(), h = image->height();
    // The search keeps a mark per pixel: only for pictures of moderate size.
    if (qint64(w) * h > (qint64(1) << 24))
        return skip();
    const int x0 = int(std::floor(at.x())), y0 = int(std::floor(at.y()));
    if (x0 < 0 || y0 < 0 || x0 >= w || y0 >= h)
        return;
    if (!spend(4.0 * double(w) * h)) // the search reads and marks every pixel it reaches
        return;
    // Compare colours in the image's own format, without the alpha or padding byte.
    QImage one(1, 1, QImage::Format_ARGB32);
    one.setPixel(0, 0, target);
    const QImage converted = one.convertToFormat(image->format());
    constexpr quint32 colorMask = 0x00FFFFFFu;
    const quint32 targetPixel = *reinterpret_cast<const quint32 *>(converted.constScanLine(0)) & colorMask;
    const auto inside = [&](int x, int y) {
        const quint32 v = reinterpret_cast<const quint32 *>(image->constScanLine(y))[x] & colorMask;
        return mode == 1 ? v == targetPixel : v != targetPixel;
    };
    if (!inside(x0, y0))
        return;
    std::vector<bool> seen(size_t(w) * size_t(h), false);
    std::vector<QPoint> stack { { x0, y0 } };
    // The filled spans are drawn once the search is done (drawing during it would change the
    // colours it compares), a few thousand at a time.
    std::vector<QRect> spans;
    while (!stack.empty()) {
        const QPoint s = stack.back();
        stack.pop_back();
        if (seen[size_t(s.y()) * size_t(w) + size_t(s.x())] || !inside(s.x(), s.y()))
            continue;
        int l = s.x(), r = s.x();
        while (l > 0 && !seen[size_t(s.y()) * size_t(w) + size_t(l - 1)] && inside(l - 1, s.y()))
            --l;
        while (r + 1 < w && !seen[size_t(s.y()) * size_t(w) + size_t(r + 1)] && inside(r + 1, s.y()))
            ++r;
        for (int x = l; x <= r; ++x)
            seen[size_t(s.y()) * size_t(w) + size_t(x)] = true;
        spans.emplace_back(l, s.y(), r - l + 1, 1);
        for (const int ny : { s.y() - 1, s.y() + 1 }) {
            if (ny < 0 || ny >= h)
                continue;
            for (int x = l; x <= r; ++x) {
                if (!seen[size_t(ny) * size_t(w) + size_t(x)] && inside(x, ny) && (x == l || !inside(x - 1, ny)))
                    stack.emplace_back(x, ny);
            }
        }
    }
    applyClip();
    const QBrush brush = qbrush(m_dc.brush);
    for (size_t first = 0; first < spans.size(); first += 4096) {
        QPainterPath path;
        for (size_t i = first; i < std::min(spans.size(), first + 4096); ++i)
            path.addRect(spans[i]);
        m_painter->fillPath(path, brush);
    }
}

void WmfEngine::restoreDc(int n)
{
    const qint64 depth = qint64(m_saved.size()) + m_savesBeyondCap;
    qint64 target; // how many saved states remain after the restore
    if (n < 0) {
        if (-qint64(n) > depth)
            return;
        target = depth + n;
    } else if (n > 0) {
        if (n > depth)
            return;
        target = n - 1;
    } else {
        return;
    }
    // States beyond the cap were not kept; popping them restores nothing.
    while (m_savesBeyondCap > 0 && qint64(m_saved.size()) + m_savesBeyondCap > target) {
        --m_savesBeyondCap;
    }
    if (qint64(m_saved.size()) > target) {
        m_dc = m_saved[size_t(target)];
        m_saved.resize(size_t(target));
        m_clipDirty = true;
        updateMapping();
    }
}

bool WmfEngine::createObject(quint8 fn, const Params &p)
{
    switch (fn) {
    case fnCreatePenIndirect: {
        if (p.words() < 5)
            return createUnusable();
        PenObject pen;
        pen.style = p.u16(0);
        pen.width = p.i16(1);
        pen.color = color(p, 3);
        return create(pen);
    }
    case fnCreateBrushIndirect: {
        if (p.words() < 4)
            return createUnusable();
        BrushObject brush;
        brush.style = p.u16(0);
        brush.color = color(p, 1);
        brush.hatch = p.u16(3);
        if (brush.style > 2)
            brush.style = 0; // pattern styles need a bitmap this record cannot carry
        return create(brush);
    }
    case fnCreateFontIndirect: {
        if (p.words() < 9)
            return createUnusable();
        FontObject font;
        font.height = p.i16(0);
        font.width = p.i16(1);
        font.escapement = p.i16(2);
        font.weight = p.i16(4);
        font.italic = p.u8(10) != 0;
        font.underline = p.u8(11) != 0;
        font.strikeOut = p.u8(12) != 0;
        font.charSet = p.u8(13);
        font.pitchAndFamily = p.u8(17);
        QByteArrayView face = p.fromByte(18);
        face = face.first(std::min<qsizetype>(face.size(), 32));
        const qsizetype nul = face.indexOf('\0');
        if (nul >= 0)
            face = face.first(nul);
        font.face = wmf::decodeText(face, font.charSet == wmf::symbolCharSet ? 0 : font.charSet);
        return create(font);
    }
    case fnCreatePalette: {
        PaletteObject palette;
        const int count = p.u16(1);
        if (2 + 2 * qsizetype(count) <= p.words()) {
            palette.colors.reserve(size_t(count));
            for (int i = 0; i < count; ++i)
                palette.colors.push_back(colorAt(p, 2 + 2 * i));
        } else {
            skip();
        }
        return create(palette);
    }
    case fnCreateRegion: {
        RegionObject region;
        const int scans = p.i16(5);
        qsizetype w = 11;
        for (int s = 0; s < scans && w + 3 <= p.words(); ++s) {
            const int count = p.u16(w);
            const int top = p.i16(w + 1), bottom = p.i16(w + 2);
            if (count % 2 != 0 || w + 3 + count + 1 > p.words())
                break;
            for (int k = 0; k < count; k += 2) {
                const int left = p.i16(w + 3 + k), right = p.i16(w + 4 + k);
                if (right > left && bottom > top)
                    region.rects.emplace_back(QPoint(left, top), QPoint(right - 1, bottom - 1));
            }
            w += 3 + count + 1;
        }
        if (scans <= 0 && p.words() >= 11) {
            const int l = p.i16(7), t = p.i16(8), r = p.i16(9), b = p.i16(10);
            if (r > l && b > t)
                region.rects.emplace_back(QPoint(l, t), QPoint(r - 1, b - 1));
        }
        return create(region);
    }
    case fnDibCreatePatternBrush: {
        BrushObject brush;
        brush.style = 5;
        const int style = p.u16(0);
        if (!measuring()) {
            // BS_PATTERN promises a Bitmap16, but writers put a DIB there as well; a DIB starts
            // with its header's size.
            const quint32 dibHeader = p.u32(2);
            const bool isDib = dibHeader == 12 || dibHeader == 40 || dibHeader == 52 || dibHeader == 56
                || dibHeader == 64 || dibHeader == 108 || dibHeader == 124;
            if (style == 3 && !isDib) {
                brush.pattern = decodeBitmap16(p.fromByte(4), qRgb(0, 0, 0), qRgb(255, 255, 255));
                brush.monoPattern = !brush.pattern.isNull() && p.u8(4 + 9) == 1;
            } else {
                brush.pattern = decodePackedDib(p.fromByte(4), p.u16(1) == 1, selectedPalette()).image;
            }
            if (brush.pattern.isNull()) {
                skip();
                brush.style = 0;
                brush.color = qRgb(128, 128, 128);
            } else if (m_patternBytes + brush.pattern.sizeInBytes() > maxPatternBytes) {
                skip();
                brush.pattern = QImage();
                brush.style = 0;
                brush.color = qRgb(128, 128, 128);
            } else {
                m_patternBytes += brush.pattern.sizeInBytes();
            }
        }
        return create(brush);
    }
    case fnCreatePatternBrush: {
        // An old Bitmap16 pattern: a 14-byte partial bitmap header, 18 reserved bytes, the bits.
        BrushObject brush;
        brush.style = 3;
        if (!measuring() && p.bytes >= 32) {
            QByteArray bitmap(reinterpret_cast<const char *>(p.data), 10);
            bitmap.append(reinterpret_cast<const char *>(p.data) + 32, p.bytes - 32);
            brush.pattern = decodeBitmap16(bitmap, qRgb(0, 0, 0), qRgb(255, 255, 255));
            brush.monoPattern = p.u8(9) == 1;
        }
        if (brush.pattern.isNull()) {
            brush.style = 0;
            brush.color = qRgb(128, 128, 128);
        }
        return create(brush);
    }
    default:
        return createUnusable();
    }
}

// Text at (x, y) in logical units. `dx` holds the record's spacing array (logical units, one per
// byte) or is empty; `rect` is the ExtTextOut rectangle in device pixels for ETO_OPAQUE and
// ETO_CLIPPED.
void WmfEngine::text(int x, int y, QByteArrayView bytes, const std::vector<int> &dxIn, int options, const QRectF &rect)
{
    const FontObject &font = m_dc.font;
    const bool symbolFace = font.face.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0;
    // Only the Symbol face's codes are known; other symbol faces (Wingdings...) show their codes
    // as Latin letters, which at least keeps the text's place and size.
    const int charSet = symbolFace ? wmf::symbolCharSet : font.charSet == wmf::symbolCharSet ? 0 : font.charSet;
    const QString string = wmf::decodeText(bytes, charSet);
    m_glyphs += string.size();
    if (m_glyphs > maxGlyphs) {
        fail(QStringLiteral("it has more than %1 characters of text, more than Tessik plays").arg(grouped(maxGlyphs)));
        return;
    }
    const bool updateCp = (m_dc.textAlign & 1) != 0;
    const QPointF ref = updateCp ? map(m_dc.cp.x(), m_dc.cp.y()) : map(x, y);

    // Font height in device pixels, mapped at drawing time: negative heights are the em size,
    // positive ones the cell (ascent plus descent).
    const double outScale = std::abs(m_outScaleY);
    double height = font.height == 0 ? 12.0 * m_frame.unitsPerInch / 72.0 * outScale : std::abs(font.height * m_sy);
    const bool cellHeight = font.height > 0;
    if (!measuring())
        height = std::min({ height, 10000.0, 4.0 * std::max(1, m_out.height()) });

    std::vector<double> dx;
    if (!dxIn.empty()) {
        if (qsizetype(dxIn.size()) == string.size()) {
            for (const int d : dxIn)
                dx.push_back(d * std::abs(m_sx));
        } else if (wmf::isMultiByteCharSet(font.charSet)) {
            // One entry a byte: a double-byte character takes the sum of its two.
            std::vector<double> merged;
            size_t i = 0;
            for (const QChar c : string) {
                const size_t take = c.unicode() >= 0x80 && i + 1 < dxIn.size() ? 2 : 1;
                double sum = 0;
                for (size_t k = 0; k < take && i < dxIn.size(); ++k, ++i)
                    sum += dxIn[i];
                merged.push_back(sum * std::abs(m_sx));
            }
            if (qsizetype(merged.size()) == string.size())
                dx = std::move(merged);
        }
    }

    if (measuring()) {
        // A rough box without fonts: the reference point may be at the top, baseline or bottom,
        // and at the left, centre or right.
        const double advance
            = dx.empty() ? 0.6 * height * double(string.size()) : std::accumulate(dx.begin(), dx.end(), 0.0);
        const double left = (m_dc.textAlign & 6) == 6 ? -advance / 2 : (m_dc.textAlign & 6) == 2 ? -advance : 0;
        const double top = (m_dc.textAlign & 0x18) == 0 ? 0 : -height;
        double turn = font.escapement / 10.0 * M_PI / 180.0;
        if (m_sx * m_sy < 0)
            turn = -turn;
        const QTransform rotation = QTransform().translate(ref.x(), ref.y()).rotateRadians(-turn);
        addBounds(rotation.mapRect(QRectF(left, top, advance, height)));
        if (options & 2)
            addBounds(rect);
        return;
    }
    // Fonts need a GUI application (Qt's font database); a program without one gets the
    // shapes and pictures of a metafile but not its text.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return skip();
    if (height < 0.5 || string.isEmpty()) {
        if ((options & 2) && !rect.isEmpty()) {
            QPainterPath box;
            box.addRect(rect);
            fillDevice(box, QBrush(QColor(m_dc.bkColor)), QPainter::CompositionMode_SourceOver);
        }
        return;
    }

    QFont qfont;
    qfont.setFamilies(wmf::faceCandidates(font.face, font.pitchAndFamily, font.charSet));
    const int family = font.pitchAndFamily & 0xF0;
    qfont.setStyleHint(family == 0x10       ? QFont::Serif
                           : family == 0x30 ? QFont::TypeWriter
                           : family == 0x40 ? QFont::Cursive
                           : family == 0x50 ? QFont::Fantasy
                                            : QFont::SansSerif);
    qfont.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::PreferMatch));
    qfont.setHintingPreference(QFont::PreferNoHinting);
    qfont.setWeight(QFont::Weight(font.weight <= 0 ? 400 : std::clamp(font.weight, 1, 1000)));
    qfont.setItalic(font.italic);
    qfont.setUnderline(font.underline);
    qfont.setStrikeOut(font.strikeOut);
    double em = height;
    if (cellHeight) {
        qfont.setPixelSize(100);
        const QFontMetricsF probe(qfont);
        const double cell = probe.ascent() + probe.descent();
        if (cell > 0)
            em = height * 100.0 / cell;
    }
    qfont.setPixelSize(std::max(1, int(std::lround(em))));
    if (font.width != 0) {
        const QFontMetricsF natural(qfont);
        const double wanted = std::abs(font.width * m_sx);
        if (natural.averageCharWidth() > 0)
            qfont.setStretch(std::clamp(int(std::lround(100.0 * wanted / natural.averageCharWidth())), 1, 4000));
    }
    const QFontMetricsF metrics(qfont);

    std::vector<double> advances;
    if (!dx.empty()) {
        advances = dx;
    } else {
        const double extra = m_dc.charExtra * std::abs(m_sx);
        for (const QChar c : string)
            advances.push_back(metrics.horizontalAdvance(c) + extra);
    }
    const double total = std::accumulate(advances.begin(), advances.end(), 0.0);
    if (!spend(total * (metrics.ascent() + metrics.descent()) + double(string.size())))
        return;

    double xOffset = 0;
    switch (m_dc.textAlign & 6) {
    case 2:
        xOffset = -total;
        break;
    case 6:
        xOffset = -total / 2;
        break;
    default:
        break;
    }
    double yOffset = metrics.ascent(); // the baseline below the reference point (TA_TOP)
    if ((m_dc.textAlign & 0x18) == 0x18)
        yOffset = 0;
    else if (m_dc.textAlign & 8)
        yOffset = -metrics.descent();

    double angle = font.escapement / 10.0;
    if (m_sx * m_sy < 0)
        angle = -angle;

    applyClip();
    m_painter->save();
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (options & 2) // ETO_OPAQUE: the rectangle in the background colour, whatever the mode
        m_painter->fillRect(rect, QColor(m_dc.bkColor));
    if (options & 4) { // ETO_CLIPPED
        if (m_dc.clipped)
            m_painter->setClipRegion(m_dc.clip.intersected(deviceRect(rect)));
        else
            m_painter->setClipRect(rect);
    }
    m_painter->translate(ref);
    m_painter->rotate(-angle);
    if (m_dc.bkMode == 2)
        m_painter->fillRect(QRectF(xOffset, yOffset - metrics.ascent(), total, metrics.ascent() + metrics.descent()),
                            QColor(m_dc.bkColor));
    m_painter->setFont(qfont);
    m_painter->setPen(QColor(m_dc.textColor));
    if (dx.empty() && m_dc.charExtra == 0) {
        m_painter->drawText(QPointF(xOffset, yOffset), string);
    } else {
        double pos = xOffset;
        for (qsizetype i = 0; i < string.size(); ++i) {
            qsizetype n = 1;
            if (string.at(i).isHighSurrogate() && i + 1 < string.size())
                n = 2;
            m_painter->drawText(QPointF(pos, yOffset), string.mid(i, n));
            pos += advances[size_t(i)];
            if (n == 2 && size_t(i + 1) < advances.size())
                pos += advances[size_t(i + 1)];
            i += n - 1;
        }
    }
    m_painter->restore();
    m_clipDirty = true;

    if (updateCp) {
        const double logical = m_sx != 0 ? total / m_sx : 0;
        const int moved = int(std::lround((m_dc.textAlign & 6) == 2 ? -logical : logical));
        m_dc.cp.rx() += moved;
    }
}

void WmfEngine::patBlt(quint32 rop, int x, int y, int w, int h)
{
    const QRectF r = QRectF(map(x, y), map(double(x) + w, double(y) + h)).normalized();
    if (r.isEmpty())
        return;
    QPainterPath path;
    path.addRect(r);
    const BlitOp op = blitOp(rop);
    switch (op.kind) {
    case BlitOp::Fill:
        fillDevice(path, QBrush(QColor(op.fill)), QPainter::CompositionMode_SourceOver);
        break;
    case BlitOp::Destination:
        if (op.mode == QPainter::RasterOp_NotDestination)
            fillDevice(path, QBrush(Qt::white), op.mode);
        break;
    default:
        if (m_dc.brush.style != 1)
            fillDevice(path, qbrush(m_dc.brush), op.mode);
        break;
    }
}

// Draws `image` (or its rectangle sx, sy, sw, sh in DIB pixels, counted from the bottom row
// for bottom-up DIBs) over the logical rectangle dx, dy, dw, dh. Opposite signs of the source
// and destination sizes, and flips of the mapping, mirror the picture.
void WmfEngine::blit(quint32 rop, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh, const QImage &image,
                     bool bottomUp)
{
    if (dw == 0 || dh == 0)
        return;
    const QPointF a = map(dx, dy);
    const QPointF b = map(double(dx) + dw, double(dy) + dh);
    const QRectF target = QRectF(a, b).normalized();
    if (measuring()) {
        addBounds(target);
        return;
    }
    if (image.isNull())
        return skip();
    bool mirrorX = (b.x() < a.x()) != (sw < 0);
    bool mirrorY = (b.y() < a.y()) != (sh < 0);
    int srcX = sw < 0 ? sx + sw : sx;
    int srcW = std::abs(sw);
    int srcH = std::abs(sh);
    int srcY = sh < 0 ? sy + sh : sy;
    int row = bottomUp ? image.height() - srcY - srcH : srcY;
    QRect source(srcX, row, srcW, srcH);
    const QRect clamped = source.intersected(image.rect());
    if (clamped.isEmpty())
        return;
    // Keep the part of the target that the clamped source covers.
    QRectF dest = target;
    if (clamped != source) {
        const double fx = target.width() / source.width(), fy = target.height() / source.height();
        const double left = mirrorX ? source.right() - clamped.right() : clamped.left() - source.left();
        const double top = mirrorY ? source.bottom() - clamped.bottom() : clamped.top() - source.top();
        dest = QRectF(target.left() + left * fx, target.top() + top * fy, clamped.width() * fx, clamped.height() * fy);
    }
    const QRectF visible = dest.intersected(QRectF(QPointF(0, 0), QSizeF(m_out)));
    if (visible.isEmpty())
        return;
    if (!spend(visible.width() * visible.height()))
        return;
    const BlitOp op = blitOp(rop);
    applyClip();
    m_painter->save();
    m_painter->setCompositionMode(op.mode);
    if (mirrorX || mirrorY) {
        m_painter->translate(dest.center());
        m_painter->scale(mirrorX ? -1 : 1, mirrorY ? -1 : 1);
        m_painter->translate(-dest.center());
    }
    m_painter->drawImage(dest, image, QRectF(clamped));
    m_painter->restore();
    m_clipDirty = true;
}

bool WmfEngine::play(quint8 fn, const Params &p)
{
    ++m_played;
    // The fewest parameter words each record needs; shorter ones are skipped.
    const auto need = [&](qsizetype words) {
        if (p.words() >= words)
            return true;
        skip();
        return false;
    };
    switch (fn) {
    case fnEof:
        return false;
    case fnSetBkColor:
        if (need(2))
            m_dc.bkColor = color(p, 0);
        break;
    case fnSetTextColor:
        if (need(2))
            m_dc.textColor = color(p, 0);
        break;
    case fnSetBkMode:
        if (need(1) && (p.u16(0) == 1 || p.u16(0) == 2))
            m_dc.bkMode = p.u16(0);
        break;
    case fnSetRop2:
        if (need(1) && p.u16(0) >= 1 && p.u16(0) <= 16)
            m_dc.rop2 = p.u16(0);
        break;
    case fnSetPolyFillMode:
        if (need(1) && (p.u16(0) == 1 || p.u16(0) == 2))
            m_dc.fillMode = p.u16(0);
        break;
    case fnSetStretchBltMode:
        break; // bitmaps are always scaled to the nearest pixel
    case fnSetTextAlign:
        if (need(1))
            m_dc.textAlign = p.u16(0);
        break;
    case fnSetTextCharExtra:
        if (need(1))
            m_dc.charExtra = p.i16(0);
        break;
    case fnSetMapMode: {
        if (!need(1))
            break;
        const int mode = p.u16(0);
        if (mode < mmText || mode > mmAnisotropic || mode == m_dc.mapMode)
            break;
        if (mode == mmIsotropic) {
            // Entering the isotropic mode starts from the low-metric scale, y up.
            const double k = unitInches(mmLoMetric) * m_frame.unitsPerInch;
            m_dc.wEx = m_dc.vEx / k;
            m_dc.wEy = -m_dc.vEy / k;
        }
        m_dc.mapMode = mode;
        updateMapping();
        break;
    }
    case fnSetWindowOrg:
        if (!need(2))
            break;
        m_dc.wOx = p.i16(1);
        m_dc.wOy = p.i16(0);
        updateMapping();
        noteWindow();
        break;
    case fnOffsetWindowOrg:
        if (!need(2))
            break;
        m_dc.wOx += p.i16(1);
        m_dc.wOy += p.i16(0);
        updateMapping();
        noteWindow();
        break;
    case fnSetWindowExt:
        if (!need(2) || p.i16(0) == 0 || p.i16(1) == 0)
            break;
        if (m_dc.mapMode != mmIsotropic && m_dc.mapMode != mmAnisotropic)
            break;
        m_dc.wEx = p.i16(1);
        m_dc.wEy = p.i16(0);
        fixIsotropic();
        updateMapping();
        m_windowExtSet = true;
        noteWindow();
        break;
    case fnScaleWindowExt:
    case fnScaleViewportExt: {
        if (!need(4))
            break;
        const int yDen = p.i16(0), yNum = p.i16(1), xDen = p.i16(2), xNum = p.i16(3);
        if (yDen == 0 || yNum == 0 || xDen == 0 || xNum == 0)
            break;
        if (m_dc.mapMode != mmIsotropic && m_dc.mapMode != mmAnisotropic)
            break;
        if (fn == fnScaleViewportExt && (m_frame.placeable || m_frame.windowAsFrame))
            break;
        double &ex = fn == fnScaleWindowExt ? m_dc.wEx : m_dc.vEx;
        double &ey = fn == fnScaleWindowExt ? m_dc.wEy : m_dc.vEy;
        ex = std::trunc(ex * xNum / xDen);
        ey = std::trunc(ey * yNum / yDen);
        if (ex == 0)
            ex = 1;
        if (ey == 0)
            ey = 1;
        fixIsotropic();
        updateMapping();
        noteWindow();
        break;
    }
    // The viewport of a placeable file (or one framed by its window) is the output itself;
    // a file's own viewport records would depend on the device it was made on.
    case fnSetViewportOrg:
    case fnOffsetViewportOrg:
        if (!need(2) || m_frame.placeable || m_frame.windowAsFrame)
            break;
        if (fn == fnSetViewportOrg) {
            m_dc.vOx = p.i16(1);
            m_dc.vOy = p.i16(0);
        } else {
            m_dc.vOx += p.i16(1);
            m_dc.vOy += p.i16(0);
        }
        updateMapping();
        break;
    case fnSetViewportExt:
        if (!need(2) || m_frame.placeable || m_frame.windowAsFrame || p.i16(0) == 0 || p.i16(1) == 0)
            break;
        if (m_dc.mapMode != mmIsotropic && m_dc.mapMode != mmAnisotropic)
            break;
        m_dc.vEx = p.i16(1);
        m_dc.vEy = p.i16(0);
        fixIsotropic();
        updateMapping();
        break;
    case fnSaveDc:
        if (m_saved.size() < size_t(maxWmfSaveDepth)) {
            m_saved.push_back(m_dc);
        } else {
            if (measuring())
                return fail(QStringLiteral("it nests saved drawing states more than %1 deep, more than Tessik plays")
                                .arg(maxWmfSaveDepth));
            ++m_savesBeyondCap;
        }
        break;
    case fnRestoreDc:
        if (need(1))
            restoreDc(p.i16(0));
        break;
    case fnMoveTo:
        if (need(2))
            m_dc.cp = QPoint(p.i16(1), p.i16(0));
        break;
    case fnLineTo: {
        if (!need(2))
            break;
        const QPoint to(p.i16(1), p.i16(0));
        QPainterPath path(map(m_dc.cp.x(), m_dc.cp.y()));
        path.lineTo(map(to.x(), to.y()));
        m_dc.cp = to;
        if (!countPoints(2))
            return false;
        drawPath(path, false, false);
        break;
    }
    case fnRectangle:
    case fnEllipse:
    case fnRoundRect: {
        if (!need(fn == fnRoundRect ? 6 : 4))
            break;
        const qsizetype o = fn == fnRoundRect ? 2 : 0;
        const QRectF r = mapRect(p.i16(o + 3), p.i16(o + 2), p.i16(o + 1), p.i16(o + 0));
        QPainterPath path;
        if (fn == fnRectangle) {
            path.addRect(r);
        } else if (fn == fnEllipse) {
            path.addEllipse(r);
        } else {
            const double rw = std::min(std::abs(p.i16(1) * m_sx) / 2, r.width() / 2);
            const double rh = std::min(std::abs(p.i16(0) * m_sy) / 2, r.height() / 2);
            path.addRoundedRect(r, rw, rh);
        }
        if (!countPoints(4))
            return false;
        drawPath(path, true, true);
        break;
    }
    case fnArc:
    case fnPie:
    case fnChord:
        if (!need(8))
            break;
        if (!countPoints(4))
            return false;
        arcShape(p, fn == fnArc ? 0 : fn == fnPie ? 1 : 2);
        break;
    case fnPolygon:
    case fnPolyline: {
        if (!need(1))
            break;
        const int n = p.u16(0);
        if (1 + 2 * qsizetype(n) > p.words()) {
            skip();
            break;
        }
        if (!countPoints(n))
            return false;
        if (n < 2)
            break;
        QPolygonF polygon;
        polygon.reserve(n);
        for (int i = 0; i < n; ++i)
            polygon << map(p.i16(1 + 2 * i), p.i16(2 + 2 * i));
        QPainterPath path;
        path.setFillRule(m_dc.fillMode == 2 ? Qt::WindingFill : Qt::OddEvenFill);
        path.addPolygon(polygon);
        if (fn == fnPolygon)
            path.closeSubpath();
        drawPath(path, fn == fnPolygon, false);
        break;
    }
    case fnPolyPolygon:
        if (need(1))
            polyPolygon(p);
        break;
    case fnSetPixel: {
        if (!need(4))
            break;
        // One logical unit, at least one device pixel, so pixels stay visible when enlarged.
        const QPointF a = map(p.i16(3), p.i16(2));
        const QPointF b = map(p.i16(3) + 1, p.i16(2) + 1);
        QRectF r = QRectF(a, b).normalized();
        if (r.width() < 1)
            r.setWidth(1);
        if (r.height() < 1)
            r.setHeight(1);
        QPainterPath path;
        path.addRect(r);
        fillDevice(path, QBrush(QColor(color(p, 0))), QPainter::CompositionMode_SourceOver);
        break;
    }
    case fnPatBlt:
        if (need(6))
            patBlt(p.u32(0), p.i16(5), p.i16(4), p.i16(3), p.i16(2));
        break;
    case fnFloodFill:
        if (need(4))
            floodFill(p, false);
        break;
    case fnExtFloodFill:
        if (need(5))
            floodFill(p, true);
        break;
    case fnTextOut: {
        if (!need(1))
            break;
        const int length = p.u16(0);
        const qsizetype padded = (qsizetype(length) + 1) & ~qsizetype(1);
        if (p.bytes < 2 + padded + 4) {
            skip();
            break;
        }
        const qsizetype after = 1 + padded / 2;
        text(p.i16(after + 1), p.i16(after), p.fromByte(2).first(length), {}, 0, {});
        break;
    }
    case fnExtTextOut: {
        if (!need(4))
            break;
        const int y = p.i16(0), x = p.i16(1), length = p.u16(2), options = p.u16(3);
        qsizetype at = 8;
        QRectF rect;
        if (options & 6) {
            if (p.bytes < at + 8) {
                skip();
                break;
            }
            rect = mapRect(p.i16(4), p.i16(5), p.i16(6), p.i16(7));
            at += 8;
        }
        if (p.bytes < at + length) {
            skip();
            break;
        }
        const QByteArrayView string = p.fromByte(at).first(length);
        const qsizetype dxAt = at + ((qsizetype(length) + 1) & ~qsizetype(1));
        std::vector<int> dx;
        const qsizetype left = p.bytes - dxAt;
        const bool pairs = (options & 0x2000) != 0;
        if (length > 0 && left >= qsizetype(length) * (pairs ? 4 : 2)) {
            for (int i = 0; i < length; ++i)
                dx.push_back(p.i16(dxAt / 2 + (pairs ? 2 * i : i)));
        }
        if (options & 0x10) {
            skip(); // glyph indices of a font we do not have
            break;
        }
        text(x, y, string, dx, options, rect);
        break;
    }
    case fnBitBlt:
    case fnStretchBlt:
    case fnDibBitBlt:
    case fnDibStretchBlt: {
        const bool stretch = fn == fnStretchBlt || fn == fnDibStretchBlt;
        const qsizetype fixed = stretch ? 10 : 8; // parameter words before the bitmap
        // Without a bitmap the record has one reserved word more and is a pattern operation.
        const bool noBitmap = p.words() == fixed + 1;
        if (!need(fixed))
            break;
        const quint32 rop = p.u32(0);
        qsizetype w = 2;
        int sh = 0, sw = 0;
        if (stretch) {
            sh = p.i16(w++);
            sw = p.i16(w++);
        }
        const int sy = p.i16(w++), sx = p.i16(w++);
        if (noBitmap)
            ++w;
        const int dh = p.i16(w++), dw = p.i16(w++), dy = p.i16(w++), dx = p.i16(w++);
        if (!stretch) {
            sw = dw;
            sh = dh;
        }
        if (noBitmap) {
            patBlt(rop, dx, dy, dw, dh);
            break;
        }
        if (blitOp(rop).kind != BlitOp::Source) {
            patBlt(rop, dx, dy, dw, dh);
            break;
        }
        if (measuring()) {
            blit(rop, dx, dy, dw, dh, sx, sy, sw, sh, QImage(), true);
            break;
        }
        if (fn == fnDibBitBlt || fn == fnDibStretchBlt) {
            const Dib dib = decodePackedDib(p.fromByte(w * 2), false, nullptr);
            blit(rop, dx, dy, dw, dh, sx, sy, sw, sh, dib.image, dib.bottomUp);
        } else {
            const QImage image = decodeBitmap16(p.fromByte(w * 2), m_dc.textColor, m_dc.bkColor);
            blit(rop, dx, dy, dw, dh, sx, sy, sw, sh, image, false);
        }
        break;
    }
    case fnStretchDib: {
        if (!need(11))
            break;
        const quint32 rop = p.u32(0);
        const bool paletteColors = p.u16(2) == 1;
        const int sh = p.i16(3), sw = p.i16(4), sy = p.i16(5), sx = p.i16(6);
        const int dh = p.i16(7), dw = p.i16(8), dy = p.i16(9), dx = p.i16(10);
        if (blitOp(rop).kind != BlitOp::Source) {
            patBlt(rop, dx, dy, dw, dh);
            break;
        }
        if (measuring()) {
            blit(rop, dx, dy, dw, dh, sx, sy, sw, sh, QImage(), true);
            break;
        }
        const Dib dib = decodePackedDib(p.fromByte(22), paletteColors, selectedPalette());
        blit(rop, dx, dy, dw, dh, sx, sy, sw, sh, dib.image, dib.bottomUp);
        break;
    }
    case fnSetDibToDev: {
        if (!need(9))
            break;
        const bool paletteColors = p.u16(0) == 1;
        const int sy = p.i16(3), sx = p.i16(4), h = p.i16(5), w = p.i16(6), dy = p.i16(7), dx = p.i16(8);
        if (measuring()) {
            blit(0x00CC0020, dx, dy, w, h, sx, sy, w, h, QImage(), true);
            break;
        }
        const Dib dib = decodePackedDib(p.fromByte(18), paletteColors, selectedPalette());
        blit(0x00CC0020, dx, dy, w, h, sx, sy, w, h, dib.image, dib.bottomUp);
        break;
    }
    case fnExcludeClipRect:
    case fnIntersectClipRect:
        if (need(4))
            clipRect(p, fn == fnIntersectClipRect);
        break;
    case fnOffsetClipRgn:
        if (need(2) && m_dc.clipped && !measuring()) {
            m_dc.clip.translate(int(std::lround(p.i16(1) * m_sx)), int(std::lround(p.i16(0) * m_sy)));
            m_clipDirty = true;
        }
        break;
    case fnSelectClipRegion: {
        if (!need(1))
            break;
        const Object *o = objectAt(p.u16(0));
        selectClip(o ? std::get_if<RegionObject>(o) : nullptr);
        break;
    }
    case fnFillRegion:
    case fnFrameRegion:
    case fnPaintRegion:
    case fnInvertRegion:
        if (need(fn == fnFillRegion ? 2 : fn == fnFrameRegion ? 4 : 1))
            regionRecord(fn, p);
        break;
    case fnSelectObject: {
        if (!need(1))
            break;
        const Object *o = objectAt(p.u16(0));
        if (!o) {
            skip();
            break;
        }
        if (const auto *pen = std::get_if<PenObject>(o))
            m_dc.pen = *pen;
        else if (const auto *brush = std::get_if<BrushObject>(o))
            m_dc.brush = *brush;
        else if (const auto *font = std::get_if<FontObject>(o))
            m_dc.font = *font;
        else if (const auto *region = std::get_if<RegionObject>(o))
            selectClip(region);
        else
            skip();
        break;
    }
    case fnSelectPalette:
        if (need(1) && objectAt(p.u16(0)) && std::holds_alternative<PaletteObject>(*objectAt(p.u16(0))))
            m_dc.paletteSlot = p.u16(0);
        break;
    case fnSetPalEntries:
    case fnAnimatePalette: {
        if (!need(2) || m_dc.paletteSlot < 0)
            break;
        auto *palette = std::get_if<PaletteObject>(&m_objects[size_t(m_dc.paletteSlot)]);
        const int start = p.u16(0), count = p.u16(1);
        if (!palette || 2 + 2 * qsizetype(count) > p.words())
            break;
        for (int i = 0; i < count && size_t(start + i) < palette->colors.size(); ++i)
            palette->colors[size_t(start + i)] = colorAt(p, 2 + 2 * i);
        break;
    }
    case fnResizePalette: {
        if (!need(1) || m_dc.paletteSlot < 0)
            break;
        if (auto *palette = std::get_if<PaletteObject>(&m_objects[size_t(m_dc.paletteSlot)]))
            palette->colors.resize(p.u16(0), qRgb(0, 0, 0));
        break;
    }
    case fnDeleteObject: {
        if (!need(1))
            break;
        const quint16 index = p.u16(0);
        if (objectAt(index)) {
            // The drawing state keeps its own copies, so deleting a selected object changes
            // nothing that is drawn.
            m_objects[index] = std::monostate {};
            --m_alive;
            if (m_dc.paletteSlot == index)
                m_dc.paletteSlot = -1;
        } else {
            skip();
        }
        break;
    }
    case fnCreatePalette:
    case fnCreateBrush:
    case fnCreatePatternBrush:
    case fnCreatePenIndirect:
    case fnCreateFontIndirect:
    case fnCreateBrushIndirect:
    case fnCreateBitmapIndirect:
    case fnCreateBitmap:
    case fnCreateRegion:
    case fnDibCreatePatternBrush:
        if (!createObject(fn, p))
            return false;
        break;
    default:
        if (!isHarmlessNoOp(fn))
            skip();
        break;
    }
    return m_problem.reason.isEmpty();
}

// ---------------------------------------------------------------------------------------------
// Reading

namespace {

quint32 u16At(const QByteArray &d, qsizetype pos)
{
    return pos + 2 <= d.size() ? quint32(quint8(d[pos])) | quint32(quint8(d[pos + 1])) << 8 : 0;
}

quint32 u32At(const QByteArray &d, qsizetype pos)
{
    return pos + 4 <= d.size() ? u16At(d, pos) | u16At(d, pos + 2) << 16 : 0;
}

// Scales a size down so its longer side is at most maxWmfNaturalSide, keeping its shape, and
// makes each side at least 1.
QSize boundedSize(double width, double height)
{
    const double longer = std::max(width, height);
    if (longer > maxWmfNaturalSide) {
        width = width * maxWmfNaturalSide / longer;
        height = height * maxWmfNaturalSide / longer;
    }
    return QSize(std::max(1, int(std::lround(width))), std::max(1, int(std::lround(height))));
}

} // namespace

bool looksLikeWmf(QByteArrayView bytes)
{
    const QByteArray head = bytes.first(std::min<qsizetype>(bytes.size(), 4)).toByteArray();
    if (u32At(head, 0) == 0x9AC6CDD7u)
        return true;
    const quint32 type = u16At(head, 0);
    return bytes.size() >= 18 && (type == 1 || type == 2) && u16At(head, 2) == 9;
}

struct WmfReader
{
    static WmfReadResult read(const QByteArray &bytes)
    {
        auto picture = std::make_shared<WmfPicture>();
        picture->m_bytes = bytes;
        const auto refuse = [](const QString &why) { return WmfReadResult { nullptr, why }; };

        qsizetype at = 0;
        WmfPicture::Frame &frame = picture->m_frame;
        if (u32At(bytes, 0) == 0x9AC6CDD7u) {
            if (bytes.size() < 22 + 18)
                return refuse(QStringLiteral("the Windows metafile is truncated (it ends inside its header)"));
            // The checksum is often wrong in real files; it is not checked.
            const auto s16 = [&bytes](qsizetype pos) { return double(qint16(quint16(u16At(bytes, pos)))); };
            const double l = s16(6), t = s16(8), r = s16(10), b = s16(12);
            double inch = u16At(bytes, 14);
            if (inch == 0)
                inch = 1440;
            frame.placeable = true;
            frame.left = std::min(l, r);
            frame.top = std::min(t, b);
            frame.width = std::abs(r - l);
            frame.height = std::abs(b - t);
            frame.unitsPerInch = inch;
            at = 22;
            if (frame.width == 0 || frame.height == 0)
                frame = WmfPicture::Frame {}; // no usable box: sized like a plain file
        } else if (bytes.size() < 18) {
            return refuse(QStringLiteral("the Windows metafile is truncated (it ends inside its header)"));
        }
        const quint32 type = u16At(bytes, at);
        const quint32 headerWords = u16At(bytes, at + 2);
        if ((type != 1 && type != 2) || headerWords != 9)
            return refuse(QStringLiteral("the Windows metafile's header is damaged (type %1, %2 words long; "
                                         "expected type 1 or 2, 9 words long)")
                              .arg(type)
                              .arg(headerWords));
        picture->m_objectSlots = int(u16At(bytes, at + 10));
        at += 18;

        // The record list. The header's own size fields are often wrong and are not trusted:
        // the records end at the end-of-file record or at the end of the data.
        qint64 index = 0;
        while (at < bytes.size()) {
            const qsizetype left = bytes.size() - at;
            if (left < 6) {
                // A few stray bytes after the last whole record are ignored.
                break;
            }
            const quint32 words = u32At(bytes, at);
            const quint16 function = quint16(u16At(bytes, at + 4));
            if (words < 3)
                return refuse(QStringLiteral("record %1 at byte %2 of the Windows metafile is damaged (it claims "
                                             "to be %3 words long, less than its own header)")
                                  .arg(grouped(index + 1), grouped(at))
                                  .arg(words));
            if (qint64(words) * 2 > left)
                return refuse(QStringLiteral("record %1 at byte %2 of the Windows metafile runs past the end of "
                                             "the file (it claims %3 bytes, %4 are left)")
                                  .arg(grouped(index + 1), grouped(at), grouped(qint64(words) * 2), grouped(left)));
            if (index >= maxWmfRecords)
                return refuse(QStringLiteral("the Windows metafile has more than %1 records, more than Tessik plays")
                                  .arg(grouped(maxWmfRecords)));
            if (function == 0)
                break;
            picture->m_records.push_back({ quint32(at + 6), words - 3, function });
            at += qsizetype(words) * 2;
            ++index;
        }

        // The measuring pass: checks the limits and finds the natural size of plain files.
        WmfPicture::Frame measureFrame = frame;
        if (!frame.placeable) {
            measureFrame = WmfPicture::Frame {}; // MM_TEXT, identity: reference units = logical
        }
        WmfEngine measure(measureFrame, nullptr,
                          QSize(std::max(1, int(std::lround(measureFrame.width))),
                                std::max(1, int(std::lround(measureFrame.height)))),
                          picture->m_objectSlots);
        // The measuring engine maps onto an output the size of its frame, one unit a pixel.
        for (const WmfPicture::Record &record : picture->m_records) {
            const Params params { reinterpret_cast<const uchar *>(bytes.constData()) + record.offset,
                                  qsizetype(record.words) * 2 };
            if (!measure.play(quint8(record.function & 0xFF), params))
                break;
        }
        if (measure.problem().fatal)
            return refuse(measure.problem().reason);
        picture->m_skipped = measure.skipped();

        if (frame.placeable && frame.width > 0 && frame.height > 0) {
            picture->m_natural
                = boundedSize(frame.width * 96 / frame.unitsPerInch, frame.height * 96 / frame.unitsPerInch);
            return { picture, {} };
        }
        if (const std::optional<QRectF> window = measure.frameWindow()) {
            const QRectF w = window->normalized();
            if (w.width() >= 1 && w.height() >= 1) {
                frame.placeable = false;
                frame.windowAsFrame = true;
                frame.left = w.left();
                frame.top = w.top();
                frame.width = w.width();
                frame.height = w.height();
                // Window units are taken as pixels, unless that makes a huge picture: then the
                // file most likely counts in twips.
                frame.unitsPerInch = std::max(w.width(), w.height()) > 2048 ? 1440 : 96;
                picture->m_natural
                    = boundedSize(w.width() * 96 / frame.unitsPerInch, w.height() * 96 / frame.unitsPerInch);
                return { picture, {} };
            }
        }
        frame = WmfPicture::Frame {};
        QRectF bounds = measure.drawnBounds();
        if (!measure.drewSomething() || bounds.width() < 1 || bounds.height() < 1) {
            if (measure.drewSomething())
                bounds = QRectF(bounds.center() - QPointF(128, 128), QSizeF(256, 256));
            else
                bounds = QRectF(0, 0, 256, 256);
        }
        frame.left = std::floor(bounds.left());
        frame.top = std::floor(bounds.top());
        frame.width = std::ceil(bounds.right()) - frame.left;
        frame.height = std::ceil(bounds.bottom()) - frame.top;
        // The reference units stay 96-dpi pixels (the fixed mapping modes were measured so);
        // as for windows, a huge picture is taken to count in twips.
        frame.unitsPerInch = 96;
        const double perPixel = std::max(frame.width, frame.height) > 2048 ? 15 : 1;
        picture->m_natural = boundedSize(frame.width / perPixel, frame.height / perPixel);
        return { picture, {} };
    }
};

WmfReadResult readWmf(const QByteArray &bytes)
{
    return WmfReader::read(bytes);
}

WmfPlayReport WmfPicture::play(QPainter &painter, QSize size) const
{
    WmfPlayReport report;
    if (size.width() <= 0 || size.height() <= 0)
        return report;
    painter.save();
    WmfEngine engine(m_frame, &painter, size, m_objectSlots);
    const auto *data = reinterpret_cast<const uchar *>(m_bytes.constData());
    for (const Record &record : m_records) {
        const Params params { data + record.offset, qsizetype(record.words) * 2 };
        if (!engine.play(quint8(record.function & 0xFF), params))
            break;
    }
    painter.restore();
    report.played = engine.played();
    report.skipped = engine.skipped();
    report.stopped = engine.problem().reason;
    return report;
}

} // namespace tessik::platform
