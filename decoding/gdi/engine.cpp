// SPDX-License-Identifier: MIT
#include "engine.h"

#include "drawingthreads.h"

#include <QLocale>

namespace tessik::decoding::gdi {

namespace {

// Inches per logical unit of the fixed mapping modes.
double unitInches(int mode)
{
    // Modes without a fixed unit fall through to 0. updateMapping has cases of its own for them,
    // so that 0 does not become a scale there.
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

// In these two modes the scale comes from the window and viewport extents; in the others
// updateMapping reads only the origins.
bool scalable(int mapMode)
{
    return mapMode == mmIsotropic || mapMode == mmAnisotropic;
}

} // namespace

// The locale is fixed, so a message reads 1,000,000 for a million whatever the user's settings.
QString grouped(qint64 n)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(n);
}

Engine::Engine(const Frame &frame, QPainter *painter, QSize out, int objectSlots, const EngineLimits &limits)
    : m_frame(frame)
    , m_painter(painter)
    , m_out(out)
    , m_limits(limits)
    , m_objects(objectSlots, limits.objects)
    , m_cost(out)
{
    if (frame.placeable || frame.windowAsFrame) {
        // Window and viewport both start as the frame, so the first mapping takes the frame
        // exactly onto the output: with left 100, width 2000 and an output 500 wide, x = 100 lands
        // on 0 and x = 2100 on 500.
        m_dc.mapMode = mmAnisotropic;
        m_dc.wOx = m_dc.vOx = frame.left;
        m_dc.wOy = m_dc.vOy = frame.top;
        m_dc.wEx = m_dc.vEx = frame.width;
        m_dc.wEy = m_dc.vEy = frame.height;
    } else {
        m_dc.mapMode = mmText;
    }
    // Output pixels per frame unit. The frame's width and height are divisors, so neither may be
    // 0, and both scales must be set before updateMapping multiplies by them.
    m_outScaleX = double(out.width()) / frame.width;
    m_outScaleY = double(out.height()) / frame.height;
    const double pixels = double(out.width()) * out.height();
    // A large output raises the budget with its pixel count; drawMetafile replaces this figure
    // when it is given a positive one.
    m_budget = std::max(defaultBudget, 16.0 * pixels);
    updateMapping();
    if (m_painter) {
        m_painter->setRenderHint(QPainter::Antialiasing, false);
        m_painter->setRenderHint(QPainter::TextAntialiasing, false);
        m_painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
        // The engine places everything in output pixels itself, so the caller's transform and clip
        // are dropped here; the save and restore in drawMetafile bring them back.
        m_painter->setTransform(QTransform());
        m_painter->setClipping(false);
        const QImage *image = dynamic_cast<const QImage *>(m_painter->device());
        m_directPixels = image
            && (image->format() == QImage::Format_RGB32 || image->format() == QImage::Format_ARGB32_Premultiplied);
    }
}

// ---------------------------------------------------------------------------------------------
// Drawing state

QRgb Engine::color(quint32 ref) const
{
    const quint16 lo = quint16(ref);
    const quint16 hi = quint16(ref >> 16);
    // A top byte of 1 makes the low word an index into the selected palette: 0x01000005 takes
    // entry 5. Without a palette, or with an index past its end, the colour is black.
    if ((hi >> 8) == 1) {
        const std::vector<QRgb> *palette = selectedPalette();
        if (palette && lo < palette->size())
            return (*palette)[lo];
        return qRgb(0, 0, 0);
    }
    return referenceRgb(ref);
}

void Engine::setBkMode(int mode)
{
    if (mode == bkTransparent || mode == bkOpaque)
        m_dc.bkMode = mode;
}

void Engine::setRop2(int mode)
{
    if (mode >= rop2::black && mode <= rop2::white)
        m_dc.rop2 = mode;
}

void Engine::setPolyFillMode(int mode)
{
    if (mode == fillAlternate || mode == fillWinding)
        m_dc.fillMode = mode;
}

// ---------------------------------------------------------------------------------------------
// Mapping

void Engine::updateMapping()
{
    // Two steps are folded into one scale and offset per axis: ax and bx take logical units to
    // frame units, then the frame's origin is taken off and the result scaled to output pixels.
    // Whatever changes the mode, an origin or an extent has to call this afterwards, or drawing
    // goes on with the old mapping.
    double ax = 1, ay = 1, bx = 0, by = 0;
    const DcState &d = m_dc;
    switch (d.mapMode) {
    case mmIsotropic:
    case mmAnisotropic:
        // The window extents divide here, which is why the setters keep 0 out. With window origin
        // 200 and extent 1000 on a viewport at 0 with extent 500, ax is 0.5 and bx is -100, so x =
        // 200 maps to 0.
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
        // The fixed modes count y upwards, hence the minus: in mmTwips at 1440 units an inch k is
        // 1, and y = 100 lies 100 units above the origin.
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
    applyWorldTransform();
}

// In the isotropic mode GDI shrinks the viewport extent on the axis with the larger scale so
// both scales are equal, keeping signs; the origin stays put.
void Engine::fixIsotropic()
{
    if (m_dc.mapMode != mmIsotropic)
        return;
    const double xs = std::abs(m_dc.vEx / m_dc.wEx);
    const double ys = std::abs(m_dc.vEy / m_dc.wEy);
    // A window of 100 x 100 on a viewport of 200 x 50 has scales 2 and 0.5, so the viewport's
    // width becomes 200 * 0.5 / 2 = 50. A width that rounds to 0 becomes 1 with its old sign,
    // since an extent of 0 would flatten the axis.
    if (xs > ys) {
        const double v = std::round(m_dc.vEx * ys / xs);
        m_dc.vEx = v == 0 ? (m_dc.vEx < 0 ? -1 : 1) : v;
    } else if (ys > xs) {
        const double v = std::round(m_dc.vEy * xs / ys);
        m_dc.vEy = v == 0 ? (m_dc.vEy < 0 ? -1 : 1) : v;
    }
}

void Engine::noteWindow()
{
    // Only windows set before the first drawing count, and each one replaces the last, so the
    // window in force when drawing starts is the one kept.
    if (!measuring() || m_drew)
        return;
    if (m_windowExtSet && scalable(m_dc.mapMode))
        m_frameWindow = QRectF(m_dc.wOx, m_dc.wOy, m_dc.wEx, m_dc.wEy);
    else if (m_textWindow && m_dc.mapMode == mmText)
        m_frameWindow = QRectF(QPointF(m_dc.wOx, m_dc.wOy), *m_textWindow);
}

void Engine::setMapMode(int mode)
{
    // Choosing the mode already in force must change nothing: entering mmIsotropic again would
    // overwrite the window extent the file has set.
    if (mode < mmText || mode > mmAnisotropic || mode == m_dc.mapMode)
        return;
    if (mode == mmIsotropic) {
        // Entering the isotropic mode starts from the low-metric scale, y up.
        const double k = unitInches(mmLoMetric) * m_frame.unitsPerInch;
        // Dividing by k makes the scales k and -k, as updateMapping gives them for mmLoMetric. At
        // 2540 units an inch k is 10, and a viewport 500 wide gets a window 50 wide.
        m_dc.wEx = m_dc.vEx / k;
        m_dc.wEy = -m_dc.vEy / k;
    }
    m_dc.mapMode = mode;
    updateMapping();
}

void Engine::setWindowOrg(double x, double y, bool offset)
{
    if (offset) {
        m_dc.wOx += x;
        m_dc.wOy += y;
    } else {
        m_dc.wOx = x;
        m_dc.wOy = y;
    }
    updateMapping();
    noteWindow();
}

void Engine::setWindowExt(double x, double y)
{
    // An extent of 0 is ignored, as updateMapping and fixIsotropic divide by it.
    if (x == 0 || y == 0)
        return;
    if (!scalable(m_dc.mapMode)) {
        // GDI ignores a window extent without a scalable mapping mode, but a plain file that
        // sets one before drawing means it as its frame.
        if (m_dc.mapMode == mmText) {
            // Kept apart from the drawing state, so the mapping stays as it is; only noteWindow
            // uses it here, with the origin then in force.
            m_textWindow = QSizeF(x, y);
            noteWindow();
        }
        return;
    }
    m_dc.wEx = x;
    m_dc.wEy = y;
    // fixIsotropic works from the new window extent and may change the viewport's, so it has to
    // run before the scales are computed.
    fixIsotropic();
    updateMapping();
    m_windowExtSet = true;
    noteWindow();
}

void Engine::setViewportOrg(double x, double y, bool offset)
{
    // The viewport of a placeable file (or one framed by its window) is the output itself; a
    // file's own viewport origin would depend on the device it was made on, but an offset of
    // it moves what follows, in the frame's units, as GDI moves it.
    if (!offset && (m_frame.placeable || m_frame.windowAsFrame))
        return;
    if (offset) {
        m_dc.vOx += x;
        m_dc.vOy += y;
    } else {
        m_dc.vOx = x;
        m_dc.vOy = y;
    }
    updateMapping();
}

void Engine::setViewportExt(double x, double y)
{
    // A placeable file, or one framed by its window, keeps the viewport extent taken from the
    // frame, except where fixIsotropic shrinks it.
    if (m_frame.placeable || m_frame.windowAsFrame || x == 0 || y == 0 || !scalable(m_dc.mapMode))
        return;
    m_dc.vEx = x;
    m_dc.vEy = y;
    fixIsotropic();
    updateMapping();
}

void Engine::scaleExtent(bool window, int xNum, int xDen, int yNum, int yDen)
{
    if (yDen == 0 || yNum == 0 || xDen == 0 || xNum == 0 || !scalable(m_dc.mapMode))
        return;
    if (!window && (m_frame.placeable || m_frame.windowAsFrame))
        return;
    double &ex = window ? m_dc.wEx : m_dc.vEx;
    double &ey = window ? m_dc.wEy : m_dc.vEy;
    // The product is taken in floating point, so it cannot overflow an int, and the quotient is
    // cut towards zero: 101 * 1 / 2 gives 50. An extent cut to 0 becomes 1, because a later
    // mapping may divide by it.
    ex = std::trunc(ex * xNum / xDen);
    ey = std::trunc(ey * yNum / yDen);
    if (ex == 0)
        ex = 1;
    if (ey == 0)
        ey = 1;
    fixIsotropic();
    updateMapping();
    noteWindow();
}

bool Engine::saveDc()
{
    if (m_saved.size() < size_t(m_limits.saveDepth)) {
        m_saved.push_back(m_dc);
        return true;
    }
    if (measuring())
        return fail(QStringLiteral("it nests saved drawing states more than %1 deep, more than Tessik plays")
                        .arg(m_limits.saveDepth));
    // When drawing, a save past the cap is only counted, so that the restores that follow still
    // pair with the right saves.
    ++m_savesBeyondCap;
    return true;
}

void Engine::restoreDc(int n)
{
    // A negative n counts back from the latest save, a positive one from the first, starting at 1.
    // With five saved, -1 restores the fifth and leaves four; 2 restores the second and leaves
    // one. 0 and counts beyond the depth do nothing.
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
        // With three states kept and two only counted, a restore of -1 has target 4: one count
        // goes, and as three kept states are not more than 4, the drawing state stays as it is.
        --m_savesBeyondCap;
    }
    if (qint64(m_saved.size()) > target) {
        // The state is copied before the resize destroys it. The painter's clip and the computed
        // scales are not part of it, so both are renewed below.
        m_dc = m_saved[size_t(target)];
        m_saved.resize(size_t(target));
        m_clipDirty = true;
        updateMapping();
    }
}

// ---------------------------------------------------------------------------------------------
// Objects

bool Engine::create(Object object)
{
    if (m_objects.add(std::move(object)) < 0)
        return fail(QStringLiteral("it holds more than %1 objects at once, more than Tessik plays")
                        .arg(grouped(m_limits.objects)));
    return true;
}

bool Engine::createUnusable()
{
    // The placeholder takes a place in the table as the real object would have, so the indices of
    // later objects still agree with the file's. Selecting it ends in skip.
    skip();
    return create(Placeholder {});
}

void Engine::selectObject(quint16 index)
{
    const Object *o = m_objects.at(index);
    if (!o)
        return skip();
    // A region is turned into a clip in output pixels at once, by the mapping of this moment;
    // later mapping changes do not move it.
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
}

void Engine::deleteObject(quint16 index)
{
    // The drawing state keeps its own copies, so deleting a selected object changes nothing
    // that is drawn.
    if (!m_objects.remove(index))
        return skip();
    // The palette is the exception, held by slot and not copied. Without this reset, a palette
    // created later in the same slot would count as selected.
    if (m_dc.paletteSlot == index)
        m_dc.paletteSlot = -1;
}

void Engine::selectPalette(quint16 index)
{
    // An index that holds no palette leaves the former selection in place.
    if (m_objects.get<PaletteObject>(index))
        m_dc.paletteSlot = index;
}

const std::vector<QRgb> *Engine::selectedPalette() const
{
    if (m_dc.paletteSlot < 0)
        return nullptr;
    // The result points into the object table, so use it before the table changes.
    const auto *palette = m_objects.get<PaletteObject>(quint16(m_dc.paletteSlot));
    return palette ? &palette->colors : nullptr;
}

PaletteObject *Engine::selectedPaletteObject()
{
    return m_dc.paletteSlot < 0 ? nullptr : m_objects.get<PaletteObject>(quint16(m_dc.paletteSlot));
}

// ---------------------------------------------------------------------------------------------
// Budget and bounds

bool Engine::stopAsked()
{
    if (!m_stop || !m_stop->load(std::memory_order_relaxed))
        return false;
    // An earlier problem keeps its reason; the stop is recorded only when there is none.
    if (m_problem.reason.isEmpty())
        m_problem = { QStringLiteral("drawing was stopped"), false };
    return true;
}

bool Engine::spendOnShape(double work)
{
    // A shape that needs more than a quarter of the budget is charged more than all of it, so
    // spend refuses it whatever has been used: with a budget of 400, a shape of 101 is charged
    // 401.
    return spend(measuring() || work <= m_budget / 4 ? work : m_budget + 1);
}

bool Engine::spend(double work)
{
    if (measuring())
        return true;
    if (stopAsked())
        return false;
    // Work stays counted when it is refused, so once the budget is passed later charges fail too.
    // Callers must charge before they draw and stop on false.
    m_work += work;
    if (m_work > m_budget) {
        m_problem = { QStringLiteral("drawing stopped because it asks for more work than Tessik spends on one "
                                     "metafile (about %1 pixels written)")
                          .arg(grouped(qint64(m_budget))),
                      false };
        return false;
    }
    return true;
}

bool Engine::countPoints(qint64 n)
{
    // The count runs over the whole play, so many small shapes reach the limit just as one large
    // shape does.
    m_points += n;
    if (m_points > m_limits.points)
        return fail(QStringLiteral("its lines and shapes have more than %1 points in all, more than Tessik plays")
                        .arg(grouped(m_limits.points)));
    return true;
}

void Engine::addBounds(const QRectF &r)
{
    if (!measuring())
        return;
    if (!m_drew) {
        // This has to come before m_drew is set, because noteWindow does nothing after that.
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

void Engine::applyClip()
{
    // Changes to the clip only set m_clipDirty, and the painter receives the region here, so a
    // drawing method must call this before it paints.
    if (!m_clipDirty || measuring())
        return;
    m_clipDirty = false;
    // The clip is in output pixels, whatever transform a world transform set on the painter.
    const QTransform transform = m_painter->transform();
    m_painter->setTransform(QTransform());
    if (m_dc.clipped)
        m_painter->setClipRegion(m_dc.clip, Qt::ReplaceClip);
    else
        m_painter->setClipping(false);
    m_painter->setTransform(transform);
}

bool Engine::holdPattern(const QImage &pattern)
{
    constexpr qsizetype maxPatternBytes = qsizetype(64) * 1024 * 1024;
    // The total only grows here, and a refused pattern adds nothing: after two patterns of 24 MiB,
    // a third would make 72 MiB and is turned down.
    if (m_patternBytes + pattern.sizeInBytes() > maxPatternBytes)
        return false;
    m_patternBytes += pattern.sizeInBytes();
    return true;
}

DrawReport drawMetafile(QPainter &painter, QSize size, const Frame &frame, int objectSlots, const EngineLimits &limits,
                        double budget, const DrawStop *stop, const std::function<void(Engine &)> &play)
{
    DrawReport report;
    if (size.width() <= 0 || size.height() <= 0)
        return report;
    // Declared ahead of the engine so that it lives until all drawing is over.
    const DrawingThreads threads;
    if (!threads.ready()) {
        report.outOfMemory = true;
        report.stopped = QStringLiteral("not enough memory to start drawing");
        return report;
    }
    painter.save();
    try {
        Engine engine(frame, &painter, size, objectSlots, limits);
        if (budget > 0)
            engine.setBudget(budget);
        engine.setStop(stop);
        play(engine);
        // The engine ends with the try block, so its results are copied out here; when memory runs
        // out, the counts keep the report's initial values.
        report.played = engine.played();
        report.skipped = engine.skipped();
        report.stopped = engine.problem().reason;
    } catch (const std::bad_alloc &) {
        report.outOfMemory = true;
        report.stopped = QStringLiteral("not enough memory to draw it");
    }
    painter.restore();
    return report;
}

} // namespace tessik::decoding::gdi
