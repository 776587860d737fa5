// SPDX-License-Identifier: MIT
#include "creation.h"

#include "gdi/bitmaps.h"
#include "gdi/textencoding.h"

namespace tessik::decoding::wmf {

namespace {

// The sizes a DIB's header may have: BITMAPCOREHEADER, BITMAPINFOHEADER and its later versions.
bool isDibHeaderSize(quint32 size)
{
    return size == 12 || size == 40 || size == 52 || size == 56 || size == 64 || size == 108 || size == 124;
}

// A pattern brush whose bitmap cannot be used is drawn in grey, a stand-in that keeps the shape.
void patternUnusable(BrushObject &b)
{
    // Image and style change together, so no pattern style is left without its picture.
    b.pattern = QImage();
    b.style = brush::solid;
    b.color = qRgb(128, 128, 128);
}

bool createPen(Engine &engine, const RecordParams &p)
{
    // Later records name objects by slot, so even a useless record must fill one or the indices
    // after it would shift.
    if (p.words() < 5)
        return engine.createUnusable();
    PenObject pen;
    pen.style = p.u16(0);
    // The width is stored as a point; its y, word 2, is not read. The colour takes words 3 and 4.
    pen.width = p.i16(1);
    pen.color = engine.color(p.u32(3));
    return engine.create(pen);
}

bool createBrush(Engine &engine, const RecordParams &p)
{
    if (p.words() < 4)
        return engine.createUnusable();
    BrushObject b;
    b.style = p.u16(0);
    b.color = engine.color(p.u32(1));
    b.hatch = p.u16(3);
    if (b.style > brush::hatched)
        b.style = brush::solid; // pattern styles need a bitmap this record cannot carry
    return engine.create(b);
}

bool createFont(Engine &engine, const RecordParams &p)
{
    // Nine words are the 18 bytes of fixed fields, up to u8(17); the face name follows and may be
    // short.
    if (p.words() < 9)
        return engine.createUnusable();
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
    // The name ends at its first NUL, or at 32 bytes when it has none.
    face = face.first(std::min<qsizetype>(face.size(), 32));
    const qsizetype nul = face.indexOf('\0');
    if (nul >= 0)
        face = face.first(nul);
    // A symbol font's name is itself ordinary text, so it is decoded with character set 0.
    font.face = decodeText(face, font.charSet == symbolCharSet ? 0 : font.charSet);
    return engine.create(font);
}

bool createPalette(Engine &engine, const RecordParams &p)
{
    PaletteObject palette;
    const int count = p.u16(1);
    // Two words a colour from word 2 on: 3 colours need 8 words. A count the record cannot hold
    // leaves the palette empty, but it is still created.
    if (2 + 2 * qsizetype(count) <= p.words()) {
        palette.colors.reserve(size_t(count));
        for (int i = 0; i < count; ++i)
            palette.colors.push_back(referenceRgb(p.u32(2 + 2 * i)));
    } else {
        engine.skip();
    }
    return engine.create(palette);
}

// A region: its bounding box, then scans of left-right pairs between a top and a bottom.
bool createRegion(Engine &engine, const RecordParams &p)
{
    RegionObject region;
    const int scans = p.i16(5);
    // The scans start after the fixed words, of which 7 to 10 are the bounding box.
    qsizetype w = 11;
    for (int s = 0; s < scans && w + 3 <= p.words(); ++s) {
        const int count = p.u16(w);
        const int top = p.i16(w + 1), bottom = p.i16(w + 2);
        // A scan is its count, top, bottom, the coordinates and the count again. With a count of 2
        // at word 11 it fills words 11 to 16 and the next starts at 17. A bad scan ends the
        // reading; the rectangles before it stay.
        if (count % 2 != 0 || w + 3 + count + 1 > p.words())
            break;
        for (int k = 0; k < count; k += 2) {
            const int left = p.i16(w + 3 + k), right = p.i16(w + 4 + k);
            // The corner points are inclusive, hence the - 1: left 10 and right 20 cover 10 to 19.
            if (right > left && bottom > top)
                region.rects.emplace_back(QPoint(left, top), QPoint(right - 1, bottom - 1));
        }
        w += 3 + count + 1;
    }
    // Without scans the bounding box itself is the region.
    if (scans <= 0 && p.words() >= 11) {
        const int l = p.i16(7), t = p.i16(8), r = p.i16(9), b = p.i16(10);
        if (r > l && b > t)
            region.rects.emplace_back(QPoint(l, t), QPoint(r - 1, b - 1));
    }
    return engine.create(region);
}

bool createDibPatternBrush(Engine &engine, const RecordParams &p)
{
    BrushObject b;
    b.style = brush::dibPattern;
    const int style = p.u16(0);
    // While measuring, the brush is created without its bitmap, so it still takes its slot.
    if (!engine.measuring()) {
        // BS_PATTERN promises a Bitmap16, but writers put a DIB there as well; a DIB starts
        // with its header's size.
        if (style == brush::pattern && !isDibHeaderSize(p.u32(2))) {
            b.pattern = decodeBitmap16(p.fromByte(4), qRgb(0, 0, 0), qRgb(255, 255, 255));
            // The bitmap starts at byte 4, and its byte 9 is the bits per pixel: four 16-bit
            // fields and the plane count come before it.
            b.monoPattern = !b.pattern.isNull() && p.u8(4 + 9) == 1;
        } else {
            b.pattern = decodePackedDib(p.fromByte(4), p.u16(1) == dibPalColors, engine.selectedPalette()).image;
        }
        engine.spend(double(b.pattern.width()) * b.pattern.height());
        if (b.pattern.isNull() || !engine.holdPattern(b.pattern)) {
            engine.skip();
            patternUnusable(b);
        }
    }
    return engine.create(b);
}

// An old Bitmap16 pattern: a 14-byte partial bitmap header, 18 reserved bytes, the bits.
bool createPatternBrush(Engine &engine, const RecordParams &p)
{
    BrushObject b;
    b.style = brush::pattern;
    if (!engine.measuring() && p.bytes() >= 32) {
        // Bytes 10 to 31 are cut out, so the bits follow the 10 header bytes directly, as
        // decodeBitmap16() is given them elsewhere.
        QByteArray bitmap = p.fromByte(0).first(10).toByteArray();
        bitmap.append(p.fromByte(32));
        b.pattern = decodeBitmap16(bitmap, qRgb(0, 0, 0), qRgb(255, 255, 255));
        b.monoPattern = p.u8(9) == 1;
        engine.spend(double(b.pattern.width()) * b.pattern.height());
    }
    // Reached while measuring too, and for a record under 32 bytes.
    if (b.pattern.isNull()) {
        b.style = brush::solid;
        b.color = qRgb(128, 128, 128);
    }
    return engine.create(b);
}

} // namespace

bool createObject(Engine &engine, quint8 function, const RecordParams &p)
{
    switch (function) {
    case fnCreatePenIndirect:
        return createPen(engine, p);
    case fnCreateBrushIndirect:
        return createBrush(engine, p);
    case fnCreateFontIndirect:
        return createFont(engine, p);
    case fnCreatePalette:
        return createPalette(engine, p);
    case fnCreateRegion:
        return createRegion(engine, p);
    case fnDibCreatePatternBrush:
        return createDibPatternBrush(engine, p);
    case fnCreatePatternBrush:
        return createPatternBrush(engine, p);
    default:
        // Also taken by fnCreateBrush, fnCreateBitmap and fnCreateBitmapIndirect, which
        // recordGroup() counts among the object records.
        return engine.createUnusable();
    }
}

} // namespace tessik::decoding::wmf
