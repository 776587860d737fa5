// SPDX-License-Identifier: MIT
// The EMF+ drawing state: world and page transforms, saved states and containers, clipping.

#include "emfplusplayer.h"
#include "records.h"

#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace tessik::decoding::emfplus {

namespace {

// Whether a world transform is one a picture could mean: finite, not collapsing the plane,
// within a range whose products stay finite.
bool usable(const QTransform &t)
{
    // Finiteness needs its own test, since a comparison with NaN is false and would let it pass
    // the range test.
    for (const double v : { t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy() }) {
        if (!std::isfinite(v) || std::abs(v) > 1e9)
            return false;
    }
    // The determinant is the factor by which areas grow: a scale of 0.001 on both axes gives 1e-6
    // and passes, one of 1e-7 gives 1e-14 and is refused. Inverting a matrix relies on this.
    return std::abs(t.determinant()) > 1e-12;
}

// Six floats, 24 bytes, in the order in which QTransform takes them; callers check the length
// first.
QTransform matrixAt(const ByteReader &r, qint64 pos)
{
    // NaN and infinities are kept, so usable() refuses the matrix.
    return QTransform(floatAt(r, pos), floatAt(r, pos + 4), floatAt(r, pos + 8), floatAt(r, pos + 12),
                      floatAt(r, pos + 16), floatAt(r, pos + 20));
}

} // namespace

// Pixels to one unit along the given axis. At 96 dpi a point is 96 / 72 = 1.33 pixels and a
// document unit 0.32. The axes are asked for separately because the header may give them different
// resolutions.
double Player::unitToPixels(int unit, bool vertical) const
{
    const double dpi = vertical ? m_dpiY : m_dpiX;
    switch (unit) {
    case unitDisplay:
        // A display unit is a pixel on a screen, a hundredth of an inch on a printer.
        return m_video ? 1.0 : dpi / 100;
    case unitPoint:
        return dpi / 72;
    case unitInch:
        return dpi;
    case unitDocument:
        return dpi / 300;
    case unitMillimeter:
        return dpi / 25.4;
    default: // world, pixel
        return 1.0;
    }
}

QTransform Player::page() const
{
    return QTransform::fromScale(m_state.pageScale * unitToPixels(m_state.pageUnit, false),
                                 m_state.pageScale * unitToPixels(m_state.pageUnit, true));
}

bool Player::setWorld(const QTransform &world)
{
    if (!usable(world) || !usable(toOutput()))
        return skip();
    const QTransform before = m_state.world;
    m_state.world = world;
    // Two matrices within range can have a product outside it: a world scale of 1e8 with a page
    // scale of 100 makes 1e10. The whole mapping is therefore tested with the new world in place,
    // and the old world put back if it fails.
    if (!usable(toOutput())) {
        m_state.world = before;
        return skip();
    }
    return true;
}

// Saved states and containers share this one stack. The index is the file's own number for the
// state and may occur more than once; popState() then takes the newest.
bool Player::pushState(quint32 index, const State &saved)
{
    if (int(m_stack.size()) >= maxStateDepth) {
        ++m_statesBeyondCap;
        return skip();
    }
    m_stack.emplace_back(index, saved);
    return true;
}

void Player::popState(quint32 index)
{
    // Going back to an outer state also drops those saved after it: with 1, 2 and 3 on the stack,
    // restoring 2 leaves only 1.
    for (size_t i = m_stack.size(); i-- > 0;) {
        if (m_stack[i].first == index) {
            // Copied before the resize, which destroys the entry.
            m_state = m_stack[i].second;
            m_stack.resize(i);
            return;
        }
    }
    m_engine.skip(); // a state never saved (or saved beyond the cap)
}

bool Player::playState(quint16 type, quint16 flags, const ByteReader &d)
{
    const bool append = flags & flag::postMultiply;
    // In a QTransform product the left factor acts first. With a world that doubles and a shift of
    // 10, x = 1 becomes (1 + 10) * 2 = 22 when prepended, and 1 * 2 + 10 = 12 when appended.
    const auto apply = [&](const QTransform &m) { return setWorld(append ? m_state.world * m : m * m_state.world); };
    switch (type) {
    case plusHeader:
        if (d.has(0, 16)) {
            m_video = d.u32le(4) & 1;
            const double dx = d.u32le(8), dy = d.u32le(12);
            // The two resolutions are taken together or not at all. A zero would flatten the page
            // transform, which the containers have to invert.
            if (dx >= 1 && dx <= 100000 && dy >= 1 && dy <= 100000) {
                m_dpiX = dx;
                m_dpiY = dy;
            }
        }
        return true;
    case plusSave:
        return pushState(d.u32le(0), m_state);
    case plusRestore:
    case plusEndContainer:
        popState(d.u32le(0));
        return true;
    case plusBeginContainer: {
        if (!d.has(0, 36))
            return skip();
        // The index follows the two rectangles, at byte 32. With a source of 10 by 10 at (0, 0)
        // and a destination of 20 by 20 at (100, 50), the source point (5, 5) lands on (110, 60).
        const QRectF dst = rectAt(d, 0, false), src = rectAt(d, 16, false);
        // Both sizes are divisors below.
        if (src.width() == 0 || src.height() == 0)
            return skip();
        // The source rectangle, in the container's own units, lands on the destination.
        const QTransform fit = QTransform::fromTranslate(-src.x(), -src.y())
            * QTransform::fromScale(dst.width() / src.width(), dst.height() / src.height())
            * QTransform::fromTranslate(dst.x(), dst.y());
        const State saved = m_state;
        // page().inverted() cancels the page transform that points of the container go through
        // before they reach the base. What remains takes them through fit and then the old world,
        // page and base.
        const QTransform base = page().inverted() * fit * m_state.world * page() * m_state.base;
        if (!usable(base) || !pushState(d.u32le(32), saved))
            return skip();
        m_state.base = base;
        // The old world is now part of the base; kept here as well, it would be applied twice.
        m_state.world = QTransform();
        return true;
    }
    case plusBeginContainerNoParams: {
        const State saved = m_state;
        // As above without the rectangles: the container starts out with the mapping in force, and
        // its index is the first word.
        const QTransform base = page().inverted() * m_state.world * page() * m_state.base;
        if (!usable(base) || !pushState(d.u32le(0), saved))
            return skip();
        m_state.base = base;
        m_state.world = QTransform();
        return true;
    }
    case plusSetWorldTransform:
        return d.has(0, 24) ? setWorld(matrixAt(d, 0)) : skip();
    case plusResetWorldTransform:
        m_state.world = QTransform();
        return true;
    case plusMultiplyWorldTransform:
        return d.has(0, 24) ? apply(matrixAt(d, 0)) : skip();
    case plusTranslateWorldTransform:
        return d.has(0, 8) ? apply(QTransform::fromTranslate(floatAt(d, 0), floatAt(d, 4))) : skip();
    // A factor of zero collapses the plane, so setWorld() refuses it and the world stays as it
    // was.
    case plusScaleWorldTransform:
        return d.has(0, 8) ? apply(QTransform::fromScale(floatAt(d, 0), floatAt(d, 4))) : skip();
    case plusRotateWorldTransform: {
        const double angle = floatAt(d, 0);
        if (!d.has(0, 4) || !std::isfinite(angle))
            return skip();
        // Whole turns are taken off first: 765 degrees become 45.
        return apply(QTransform().rotate(std::fmod(angle, 360.0)));
    }
    case plusSetPageTransform: {
        const double scale = floatAt(d, 0);
        const int unit = flags & 0xFF;
        if (!d.has(0, 4) || !std::isfinite(scale) || scale <= 0 || scale > 1e6 || unit > unitMillimeter)
            return skip();
        const State before = m_state;
        // Both units count as one pixel in unitToPixels(), so this changes no sizes.
        m_state.pageUnit = unit == unitWorld ? unitPixel : unit;
        m_state.pageScale = scale;
        // Scale and unit can each be allowed and still be too much together: 1e6 in inches at
        // 100000 dpi makes 1e11.
        if (!usable(toOutput()))
            m_state = before;
        return true;
    }
    default:
        return skip();
    }
}

// The clip is kept in output coordinates, mapped once when it is set, so later changes of the
// transforms do not move it. Bits 8 to 11 of the flags say how to combine, the low byte names an
// object: 0x0412 is mode 4 with slot 18.
bool Player::playClip(quint16 type, quint16 flags, const ByteReader &d)
{
    const int mode = (flags >> 8) & 0x0F;
    const QTransform t = toOutput();
    QPainterPath next;
    switch (type) {
    case plusResetClip:
        m_state.clip.reset();
        return true;
    case plusOffsetClip: {
        if (!d.has(0, 8))
            return skip();
        if (m_state.clip) {
            // An offset is a direction, not a place, so the mapped origin is subtracted to remove
            // the shift: under a scale of 2 and a shift of 100, an offset of 5 gives 110 - 100 =
            // 10.
            const QPointF o = t.map(QPointF(finiteAt(d, 0), finiteAt(d, 4))) - t.map(QPointF(0, 0));
            m_state.clip->translate(o);
        }
        return true;
    }
    case plusSetClipRect:
        if (!d.has(0, 16))
            return skip();
        // Mapped as a polygon, since a rectangle may come out rotated or sheared.
        next.addPolygon(t.map(QPolygonF(rectAt(d, 0, false))));
        next.closeSubpath();
        break;
    case plusSetClipPath: {
        const QPainterPath *path = m_objects.get<QPainterPath>(flags & 0xFF);
        if (!path)
            return skip();
        next = mapClamped(*path, t);
        break;
    }
    case plusSetClipRegion: {
        const RegionData *region = m_objects.get<RegionData>(flags & 0xFF);
        if (!region)
            return skip();
        double work = 0;
        const std::optional<QPainterPath> p = regionPath(*region, t, everything(), &work);
        // The work is charged before the result is looked at, so a region that yields no path is
        // paid for too.
        if (!spend(work))
            return false;
        if (!p)
            return skip();
        next = *p;
        break;
    }
    default:
        return skip();
    }
    if (mode > 5)
        return skip();
    // Combining paths costs for the elements of both, and the clip is a mask filled for each call.
    const double elements = double(next.elementCount()) + (m_state.clip ? double(m_state.clip->elementCount()) : 4.0);
    // Charged before the paths are combined, so that a clip beyond the budget is never worked out.
    // Without a clip so far, 4 elements stand in for it.
    if (!spend(elements * combineCostPerElement + m_cost.fill(next)))
        return false;
    m_state.clip = combinePaths(m_state.clip, next, mode, everything());
    return true;
}

} // namespace tessik::decoding::emfplus
