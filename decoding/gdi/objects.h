// SPDX-License-Identifier: MIT
#pragma once

// The GDI objects a metafile creates (pens, brushes, fonts, palettes, regions), the table of
// slots they live in, and the drawing state SaveDC saves.

#include "constants.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QRgb>
#include <QString>
#include <QTransform>

#include <functional>
#include <queue>
#include <variant>
#include <vector>

namespace tessik::decoding::gdi {

// The colour of a colour reference (red, green, blue, flags in its bytes from the low end),
// ignoring its flags.
inline QRgb referenceRgb(quint32 ref)
{
    return qRgb(int(ref & 0xFF), int(ref >> 8 & 0xFF), int(ref >> 16 & 0xFF));
}

struct PenObject
{
    quint16 style = pen::solid;
    int width = 0;
    QRgb color = qRgb(0, 0, 0);
};

struct BrushObject
{
    quint16 style = brush::solid;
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

// The object table: a new object takes the lowest free slot, as in the system's own player,
// so the indices later records use stay right. It grows up to `limit` slots.
class ObjectTable
{
public:
    ObjectTable(int initialSlots, int limit);

    // The slot the object went into, or -1 when every slot up to the limit is taken.
    int add(Object object);
    // The object at `index`, or null for an empty slot or an index outside the table.
    const Object *at(quint16 index) const;
    Object *at(quint16 index);
    // Empties the slot; false when there was nothing in it.
    bool remove(quint16 index);

    template<typename T> const T *get(quint16 index) const
    {
        const Object *o = at(index);
        return o ? std::get_if<T>(o) : nullptr;
    }
    template<typename T> T *get(quint16 index)
    {
        Object *o = at(index);
        return o ? std::get_if<T>(o) : nullptr;
    }

private:
    std::vector<Object> m_slots;
    // The free slots, lowest on top, so a creation costs a few steps however full the table.
    std::priority_queue<int, std::vector<int>, std::greater<>> m_free;
    int m_limit;
};

// The playback state that SaveDC saves and RestoreDC brings back.
struct DcState
{
    PenObject pen;
    BrushObject brush;
    FontObject font;
    int paletteSlot = -1;
    QRgb textColor = qRgb(0, 0, 0);
    QRgb bkColor = qRgb(255, 255, 255);
    int bkMode = bkOpaque;
    int rop2 = rop2::copyPen;
    int fillMode = fillAlternate;
    int textAlign = 0;
    int charExtra = 0;
    int breakExtra = 0, breakCount = 0; // SetTextJustification
    int mapMode = mmAnisotropic;
    double wOx = 0, wOy = 0, wEx = 1, wEy = 1;
    double vOx = 0, vOy = 0, vEx = 1, vEy = 1;
    QPoint cp;
    bool clipped = false;
    QRegion clip; // in device pixels; used when clipped
    // The clip was last set from a region of the reference device's pixels (an enhanced
    // metafile's), so its edges lie on whole pixels of that device.
    bool clipOnReferencePixels = false;
    // The world transform of enhanced metafiles (world to page units, applied before the
    // mapping mode); the identity for Windows metafiles, which have none.
    QTransform world;
    bool arcClockwise = false; // SetArcDirection of enhanced metafiles
};

} // namespace tessik::decoding::gdi
