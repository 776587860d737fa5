// SPDX-License-Identifier: MIT
#include "dispatch.h"

#include "creation.h"
#include "gdi/bitmaps.h"
#include "gdi/rasterops.h"

namespace tessik::decoding::wmf {

// Plays one metafile record on the engine. recordGroup() sorts the function number into a family;
// playRecord() charges the record to the engine's budget and hands it to that family's play
// function, which checks the length, reads the 16-bit words and calls the engine. A record shorter
// than Record::need() asks for is skipped and counted, and the play goes on; false from
// playRecord() ends it. Many records store a call's arguments last first, so their words are read
// from the highest down to 0. The blit functions decode no bitmap while the engine is measuring.
RecordGroup recordGroup(quint8 function)
{
    switch (function) {
    case fnEof:
        return RecordGroup::End;
    case fnSetBkColor:
    case fnSetBkMode:
    case fnSetRop2:
    case fnSetPolyFillMode:
    case fnSetStretchBltMode:
    case fnSetTextCharExtra:
    case fnSetTextColor:
    case fnSetTextAlign:
    case fnSetTextJustification:
        return RecordGroup::State;
    case fnSetMapMode:
    case fnSetWindowOrg:
    case fnSetWindowExt:
    case fnSetViewportOrg:
    case fnSetViewportExt:
    case fnOffsetWindowOrg:
    case fnScaleWindowExt:
    case fnOffsetViewportOrg:
    case fnScaleViewportExt:
    case fnSaveDc:
    case fnRestoreDc:
        return RecordGroup::Mapping;
    case fnSelectObject:
    case fnDeleteObject:
    case fnSelectPalette:
    case fnSetPalEntries:
    case fnAnimatePalette:
    case fnResizePalette:
    case fnCreatePalette:
    case fnCreateBrush:
    case fnCreatePatternBrush:
    case fnCreatePenIndirect:
    case fnCreateFontIndirect:
    case fnCreateBrushIndirect:
    // The two plain bitmap kinds draw nothing here, but belong to this group: createObject() gives
    // them an unusable object, which keeps later slot numbers right.
    case fnCreateBitmapIndirect:
    case fnCreateBitmap:
    case fnCreateRegion:
    case fnDibCreatePatternBrush:
        return RecordGroup::Object;
    case fnMoveTo:
    case fnLineTo:
    case fnRectangle:
    case fnEllipse:
    case fnRoundRect:
    case fnArc:
    case fnPie:
    case fnChord:
    case fnPolygon:
    case fnPolyline:
    case fnPolyPolygon:
    case fnSetPixel:
    case fnFloodFill:
    case fnExtFloodFill:
        return RecordGroup::Shape;
    case fnExcludeClipRect:
    case fnIntersectClipRect:
    case fnOffsetClipRgn:
    case fnSelectClipRegion:
    case fnFillRegion:
    case fnFrameRegion:
    case fnInvertRegion:
    case fnPaintRegion:
        return RecordGroup::Clip;
    case fnTextOut:
    case fnExtTextOut:
        return RecordGroup::Text;
    case fnPatBlt:
    case fnBitBlt:
    case fnStretchBlt:
    case fnDibBitBlt:
    case fnDibStretchBlt:
    case fnStretchDib:
    case fnSetDibToDev:
        return RecordGroup::Bitmap;
    case fnEscape: // comments and printer control: nothing a screen shows
    case fnSetRelAbs:
    case fnSetMapperFlags:
    case fnRealizePalette:
        return RecordGroup::Ignored;
    default:
        return RecordGroup::Unknown;
    }
}

namespace {

// Budget units every record costs, and an object creation more.
constexpr double recordCost = 16;
constexpr double objectCost = 64;

// The pixels a decoded bitmap cost to decode.
double pixels(const QImage &image)
{
    return double(image.width()) * image.height();
}

// One record being played: its parameters and the engine, with the check that the record has
// the words its kind needs (shorter ones are skipped and counted).
struct Record
{
    // Both references are borrowed, so a Record must not outlive the playRecord() call that builds
    // it.
    Engine &engine;
    quint8 fn;
    const RecordParams &p;

    // Counts 16-bit words, so a colour needs two. On false the skip is already counted and the
    // caller has only to leave.
    bool need(qsizetype words) const
    {
        if (p.words() >= words)
            return true;
        engine.skip();
        return false;
    }
};

void playState(const Record &r)
{
    Engine &e = r.engine;
    const RecordParams &p = r.p;
    switch (r.fn) {
    case fnSetBkColor:
        if (r.need(2))
            e.dc().bkColor = e.color(p.u32(0));
        break;
    case fnSetTextColor:
        if (r.need(2))
            e.dc().textColor = e.color(p.u32(0));
        break;
    case fnSetBkMode:
        if (r.need(1))
            e.setBkMode(p.u16(0));
        break;
    case fnSetRop2:
        if (r.need(1))
            e.setRop2(p.u16(0));
        break;
    case fnSetPolyFillMode:
        if (r.need(1))
            e.setPolyFillMode(p.u16(0));
        break;
    case fnSetTextAlign:
        if (r.need(1))
            e.dc().textAlign = p.u16(0);
        break;
    case fnSetTextCharExtra:
        if (r.need(1))
            e.dc().charExtra = p.i16(0);
        break;
    case fnSetTextJustification: // the count of breaks, then the extra space they share
        // Both values change together or not at all; a record with the count alone leaves the old
        // pair standing.
        if (r.need(2)) {
            e.dc().breakCount = p.i16(0);
            e.dc().breakExtra = p.i16(1);
        }
        break;
    default: // fnSetStretchBltMode: bitmaps are always scaled to the nearest pixel
        break;
    }
}

// Points are stored y last in the record's coordinate pairs, x first.
bool playMapping(const Record &r)
{
    Engine &e = r.engine;
    const RecordParams &p = r.p;
    switch (r.fn) {
    case fnSetMapMode:
        if (r.need(1))
            e.setMapMode(p.u16(0));
        break;
    case fnSetWindowOrg:
    case fnOffsetWindowOrg:
        // Word 0 is y and word 1 is x. The last argument tells a move by an offset from a new
        // origin, so two records share the call.
        if (r.need(2))
            e.setWindowOrg(p.i16(1), p.i16(0), r.fn == fnOffsetWindowOrg);
        break;
    case fnSetWindowExt:
        if (r.need(2))
            e.setWindowExt(p.i16(1), p.i16(0));
        break;
    case fnSetViewportOrg:
    case fnOffsetViewportOrg:
        if (r.need(2))
            e.setViewportOrg(p.i16(1), p.i16(0), r.fn == fnOffsetViewportOrg);
        break;
    case fnSetViewportExt:
        if (r.need(2))
            e.setViewportExt(p.i16(1), p.i16(0));
        break;
    case fnScaleWindowExt:
    case fnScaleViewportExt:
        // From word 3 down: the x numerator and denominator, then those of y.
        if (r.need(4))
            e.scaleExtent(r.fn == fnScaleWindowExt, p.i16(3), p.i16(2), p.i16(1), p.i16(0));
        break;
    case fnSaveDc:
        // The one mapping record that can end the play, by a false from saveDc().
        return e.saveDc();
    case fnRestoreDc:
        // Read as signed, since in GDI a negative number counts back from the latest save and a
        // positive one names a level.
        if (r.need(1))
            e.restoreDc(p.i16(0));
        break;
    default:
        break;
    }
    return true;
}

bool playObject(const Record &r)
{
    Engine &e = r.engine;
    const RecordParams &p = r.p;
    switch (r.fn) {
    case fnSelectObject:
        if (r.need(1))
            e.selectObject(p.u16(0));
        break;
    case fnDeleteObject:
        if (r.need(1))
            e.deleteObject(p.u16(0));
        break;
    case fnSelectPalette:
        if (r.need(1))
            e.selectPalette(p.u16(0));
        break;
    case fnSetPalEntries:
    case fnAnimatePalette: {
        if (!r.need(2))
            break;
        PaletteObject *palette = e.selectedPaletteObject();
        const int start = p.u16(0), count = p.u16(1);
        // Two words an entry from word 2 on, so 3 entries need 8 words. With no palette selected
        // or a count too large, nothing is changed.
        if (!palette || 2 + 2 * qsizetype(count) > p.words())
            break;
        // Entries past the palette's end are dropped: 10 from 250 on, in a palette of 256, change
        // 250 to 255.
        for (int i = 0; i < count && size_t(start + i) < palette->colors.size(); ++i)
            palette->colors[size_t(start + i)] = referenceRgb(p.u32(2 + 2 * i));
        break;
    }
    case fnResizePalette:
        if (!r.need(1))
            break;
        // A longer palette keeps its colours and is filled up with black; a shorter one loses its
        // last.
        if (PaletteObject *palette = e.selectedPaletteObject())
            palette->colors.resize(p.u16(0), qRgb(0, 0, 0));
        break;
    default:
        // Creating an object reads all its record and may decode a bitmap (counted there).
        if (!e.spend(objectCost + double(p.words())))
            return false;
        // False from here means the object table is full, and it ends the play.
        return createObject(e, r.fn, p);
    }
    return true;
}

// Reads each point as x, then y, the opposite of the single points in other records. The caller
// must have checked that 2 * count words follow `from`, as both the reserve and the reads rely on
// it.
std::vector<QPoint> points(const RecordParams &p, qsizetype from, qsizetype count)
{
    std::vector<QPoint> result;
    result.reserve(size_t(count));
    for (qsizetype i = 0; i < count; ++i)
        result.emplace_back(p.i16(from + 2 * i), p.i16(from + 2 * i + 1));
    return result;
}

bool playPolyPolygon(const Record &r)
{
    const RecordParams &p = r.p;
    const int polygons = p.u16(0);
    // Word 0 is the number of polygons, then comes one point count for each, then all the points.
    // The counts must fit before they are read. A skipped record returns true, so the play goes
    // on.
    if (polygons == 0 || 1 + polygons > p.words()) {
        r.engine.skip();
        return true;
    }
    std::vector<int> counts;
    counts.reserve(size_t(polygons));
    // Summed in 64 bits: 65,535 polygons of 65,535 points would make 4,294,836,225, more than an
    // int holds.
    qint64 total = 0;
    for (int i = 0; i < polygons; ++i) {
        counts.push_back(p.u16(1 + i));
        total += counts.back();
    }
    // Polygons of 3 and 4 points need 1 + 2 + 14 = 17 words. Tested before points() reserves room
    // for them, so a false count cannot ask for a huge block.
    if (1 + polygons + 2 * total > p.words()) {
        r.engine.skip();
        return true;
    }
    return r.engine.polyPolygon(counts, points(p, 1 + polygons, total));
}

// Boxes are stored bottom, right, top, left, after any other parameters.
bool playShape(const Record &r)
{
    Engine &e = r.engine;
    const RecordParams &p = r.p;
    switch (r.fn) {
    case fnMoveTo:
        if (r.need(2))
            e.moveTo(p.i16(1), p.i16(0));
        break;
    case fnLineTo:
        if (r.need(2))
            return e.lineTo(p.i16(1), p.i16(0));
        break;
    case fnRectangle:
        if (r.need(4))
            return e.rectangle(p.i16(3), p.i16(2), p.i16(1), p.i16(0));
        break;
    case fnEllipse:
        if (r.need(4))
            return e.ellipse(p.i16(3), p.i16(2), p.i16(1), p.i16(0));
        break;
    case fnRoundRect:
        // Words 0 and 1 are the height and width of the corner ellipse, which moves the box up to
        // words 2 to 5.
        if (r.need(6))
            return e.roundRect(p.i16(5), p.i16(4), p.i16(3), p.i16(2), p.i16(1), p.i16(0));
        break;
    case fnArc:
    case fnPie:
    case fnChord: {
        if (!r.need(8))
            break;
        const Engine::ArcKind kind = r.fn == fnArc ? Engine::ArcKind::Arc
            : r.fn == fnPie                        ? Engine::ArcKind::Pie
                                                   : Engine::ArcKind::Chord;
        // The box is in words 4 to 7, below it the start point (y in 2, x in 3) and the end point
        // (y in 0, x in 1).
        return e.arc(kind, p.i16(7), p.i16(6), p.i16(5), p.i16(4), p.i16(3), p.i16(2), p.i16(1), p.i16(0));
    }
    case fnPolygon:
    case fnPolyline: {
        if (!r.need(1))
            break;
        const int n = p.u16(0);
        // A count and two words a point: 5 points need 11 words.
        if (1 + 2 * qsizetype(n) > p.words()) {
            e.skip();
            break;
        }
        // One call serves both records; the flag is true for the polygon and false for the open
        // polyline.
        return e.polygon(points(p, 1, n), r.fn == fnPolygon);
    }
    case fnPolyPolygon:
        if (r.need(1))
            return playPolyPolygon(r);
        break;
    case fnSetPixel:
        // The colour fills words 0 and 1, so y and x move up to 2 and 3.
        if (r.need(4))
            e.setPixel(p.i16(3), p.i16(2), e.color(p.u32(0)));
        break;
    case fnFloodFill:
        // This record has no word for the kind of fill, so the border kind is given. The extended
        // one has it in word 0, which shifts the colour, y and x by one.
        if (r.need(4))
            e.floodFill(p.i16(3), p.i16(2), e.color(p.u32(0)), floodBorder);
        break;
    case fnExtFloodFill:
        if (r.need(5))
            e.floodFill(p.i16(4), p.i16(3), e.color(p.u32(1)), p.u16(0));
        break;
    default:
        break;
    }
    return true;
}

// FillRegion, FrameRegion, PaintRegion and InvertRegion. Writers disagree on the order of the
// region and brush indices of the first two, so the objects' types decide.
void playRegion(const Record &r)
{
    Engine &e = r.engine;
    const RecordParams &p = r.p;
    const ObjectTable &objects = e.objects();
    const auto regionAt = [&objects](quint16 i) { return objects.get<RegionObject>(i); };
    const auto brushAt = [&objects](quint16 i) { return objects.get<BrushObject>(i); };
    const RegionObject *region = nullptr;
    const BrushObject *brush = nullptr;
    int frameWidth = 1, frameHeight = 1; // logical units
    if (r.fn == fnFillRegion) {
        // Each index is tried in one place, then in the other. With a brush in slot 3 and a region
        // in slot 5, the words 3, 5 and the words 5, 3 both give region 5 and brush 3.
        region = regionAt(p.u16(0)) ? regionAt(p.u16(0)) : regionAt(p.u16(1));
        brush = brushAt(p.u16(1)) ? brushAt(p.u16(1)) : brushAt(p.u16(0));
    } else if (r.fn == fnFrameRegion) {
        // The two indices are tested as a pair, because the other layout also moves the height and
        // width: the order chosen here decides all four words.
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
        // Paint and invert carry only a region. The current brush just satisfies the test below;
        // neither engine call is passed it.
        brush = &e.dc().brush;
    }
    // An index that names no object of the wanted type ends here, before either pointer is
    // followed.
    if (!region || !brush)
        return e.skip();
    switch (r.fn) {
    case fnFillRegion:
        e.fillRegion(*region, *brush);
        break;
    case fnFrameRegion:
        e.frameRegion(*region, *brush, frameWidth, frameHeight);
        break;
    case fnInvertRegion:
        e.invertRegion(*region);
        break;
    default:
        e.paintRegion(*region);
        break;
    }
}

void playClip(const Record &r)
{
    Engine &e = r.engine;
    const RecordParams &p = r.p;
    switch (r.fn) {
    case fnExcludeClipRect:
    case fnIntersectClipRect:
        if (r.need(4))
            e.clipRect(p.i16(3), p.i16(2), p.i16(1), p.i16(0), r.fn == fnIntersectClipRect);
        break;
    case fnOffsetClipRgn:
        if (r.need(2))
            e.offsetClip(p.i16(1), p.i16(0));
        break;
    case fnSelectClipRegion:
        // The pointer is null when the index names no region and is handed on unchecked, so
        // selectClip() has to accept null.
        if (r.need(1))
            e.selectClip(e.objects().get<RegionObject>(p.u16(0)));
        break;
    case fnFillRegion:
        // playRegion() reads its words without a check of its own, so its callers here settle the
        // length: two words to fill, four to frame, one to paint or invert.
        if (r.need(2))
            playRegion(r);
        break;
    case fnFrameRegion:
        if (r.need(4))
            playRegion(r);
        break;
    default: // fnPaintRegion, fnInvertRegion
        if (r.need(1))
            playRegion(r);
        break;
    }
}

void playText(const Record &r)
{
    Engine &e = r.engine;
    const RecordParams &p = r.p;
    // Only the fixed words are checked here; the string's length is known later and tested on its
    // own.
    if (!r.need(r.fn == fnTextOut ? 1 : 4))
        return;
    if (r.fn == fnTextOut) {
        // The length, the string padded to whole words, then y and x.
        const int length = p.u16(0);
        // Rounds up to an even number by adding 1 and clearing the lowest bit: 5 becomes 6, and 6
        // stays 6.
        const qsizetype padded = (qsizetype(length) + 1) & ~qsizetype(1);
        if (p.bytes() < 2 + padded + 4)
            return e.skip();
        // The word after the string. For 5 characters the string fills bytes 2 to 7, so y is word
        // 4 and x word 5. first(length) then leaves out the padding byte.
        const qsizetype after = 1 + padded / 2;
        e.text(p.i16(after + 1), p.i16(after), p.fromByte(2).first(length), {}, 0, {});
        return;
    }
    // y, x, length, options, the rectangle (with eto::opaque or eto::clipped), the string
    // padded to whole words, and the spacing array.
    const int y = p.i16(0), x = p.i16(1), length = p.u16(2), options = p.u16(3);
    // A byte offset, unlike the word indices above: the four fixed words end at 8.
    qsizetype at = 8;
    QRectF rect;
    if (options & (eto::opaque | eto::clipped)) {
        if (p.bytes() < at + 8)
            return e.skip();
        // Stored left, top, right, bottom, so read upwards, unlike the boxes of the shapes. With
        // the rectangle present the string starts at byte 16.
        rect = e.mapRect(p.i16(4), p.i16(5), p.i16(6), p.i16(7));
        at += 8;
    }
    if (p.bytes() < at + length)
        return e.skip();
    const QByteArrayView string = p.fromByte(at).first(length);
    const qsizetype dxAt = at + ((qsizetype(length) + 1) & ~qsizetype(1));
    std::vector<int> dx;
    const qsizetype left = p.bytes() - dxAt;
    const bool pairs = (options & eto::pdy) != 0;
    // The spacing is taken whole or not at all; dx stays empty when it is missing or cut short.
    // With pairs, each character has an x and a y step, of which only x is kept: 5 characters need
    // 20 bytes instead of 10.
    if (length > 0 && left >= qsizetype(length) * (pairs ? 4 : 2)) {
        for (int i = 0; i < length; ++i)
            dx.push_back(p.i16(dxAt / 2 + (pairs ? 2 * i : i)));
    }
    if (options & eto::glyphIndex)
        return e.skip(); // glyph indices of a font we do not have
    e.text(x, y, string, dx, options, rect);
}

// The blits carry their bitmap after the fixed words, or none: then the record has one reserved
// word more and draws with the brush.
void playBlit(const Record &r)
{
    Engine &e = r.engine;
    const RecordParams &p = r.p;
    const bool stretch = r.fn == fnStretchBlt || r.fn == fnDibStretchBlt;
    const qsizetype fixed = stretch ? 10 : 8; // parameter words before the bitmap
    // Only the length tells the two forms apart: 9 words for a plain blit or 11 for a stretched
    // one mean that no bitmap follows.
    const bool noBitmap = p.words() == fixed + 1;
    if (!r.need(fixed))
        return;
    const quint32 rop = p.u32(0);
    // Walks the words after the two of the raster operation. Every read moves it on, so the order
    // of the declarations below is the order of the record.
    qsizetype w = 2;
    int sh = 0, sw = 0;
    if (stretch) {
        sh = p.i16(w++);
        sw = p.i16(w++);
    }
    const int sy = p.i16(w++), sx = p.i16(w++);
    // The reserved word lies between the source position and the destination box; without this
    // step the box would be read one word too early.
    if (noBitmap)
        ++w;
    const int dh = p.i16(w++), dw = p.i16(w++), dy = p.i16(w++), dx = p.i16(w++);
    // A plain blit has no source size of its own, so it takes the destination's and nothing is
    // scaled.
    if (!stretch) {
        sw = dw;
        sh = dh;
    }
    // A bitmap that the raster operation would not use is never decoded, even when the record
    // holds one.
    if (noBitmap || !ropUsesSource(rop))
        return e.patBlt(rop, dx, dy, dw, dh);
    if (e.measuring())
        return e.blit(rop, dx, dy, dw, dh, sx, sy, sw, sh, QImage(), true);
    if (r.fn == fnDibBitBlt || r.fn == fnDibStretchBlt) {
        // These records have no colour usage, but some writers store a table of 16-bit
        // palette indices (DIB_PAL_COLORS) all the same; read as colours, it leaves the bits
        // short and the DIB undecodable, so such a DIB is read through the palette instead.
        Dib dib = decodePackedDib(p.fromByte(w * 2), false, nullptr);
        if (dib.image.isNull())
            dib = decodePackedDib(p.fromByte(w * 2), true, e.selectedPalette());
        // Charged after decoding, when the size is known; a null image costs nothing.
        if (!e.spend(pixels(dib.image)))
            return;
        // The bitmap stands for a memory device context's, whose coordinates run from the top
        // row as displayed whichever way the DIB stores its rows.
        e.blit(rop, dx, dy, dw, dh, sx, sy, sw, sh, dib.image, false);
    } else {
        // A one-bit Bitmap16 has no colours of its own in GDI, so the text and background colours
        // in force at this record are handed over.
        const QImage image = decodeBitmap16(p.fromByte(w * 2), e.dc().textColor, e.dc().bkColor);
        if (!e.spend(pixels(image)))
            return;
        e.blit(rop, dx, dy, dw, dh, sx, sy, sw, sh, image, false);
    }
}

void playBitmap(const Record &r)
{
    Engine &e = r.engine;
    const RecordParams &p = r.p;
    switch (r.fn) {
    case fnPatBlt:
        // The raster operation in words 0 and 1, then height, width, y and x.
        if (r.need(6))
            e.patBlt(p.u32(0), p.i16(5), p.i16(4), p.i16(3), p.i16(2));
        break;
    case fnStretchDib: {
        if (!r.need(11))
            break;
        const quint32 rop = p.u32(0);
        const bool paletteColors = p.u16(2) == dibPalColors;
        const int sh = p.i16(3), sw = p.i16(4), sy = p.i16(5), sx = p.i16(6);
        const int dh = p.i16(7), dw = p.i16(8), dy = p.i16(9), dx = p.i16(10);
        if (!ropUsesSource(rop))
            return e.patBlt(rop, dx, dy, dw, dh);
        if (e.measuring())
            return e.blit(rop, dx, dy, dw, dh, sx, sy, sw, sh, QImage(), true);
        // The DIB starts after the 11 fixed words, at byte 22.
        const Dib dib = decodePackedDib(p.fromByte(22), paletteColors, e.selectedPalette());
        if (!e.spend(pixels(dib.image)))
            return;
        // The direction of the rows goes along, since the source position here refers to the DIB's
        // own rows; playBlit() passes false instead.
        e.blit(rop, dx, dy, dw, dh, sx, sy, sw, sh, dib.image, dib.bottomUp);
        break;
    }
    case fnSetDibToDev: {
        if (!r.need(9))
            break;
        // The bits may hold a band of the bitmap: `scans` of its rows from `first` on.
        const bool paletteColors = p.u16(0) == dibPalColors;
        const int scans = p.u16(1), first = p.u16(2);
        const int sy = p.i16(3), sx = p.i16(4), h = p.i16(5), w = p.i16(6), dy = p.i16(7), dx = p.i16(8);
        if (e.measuring())
            return e.blit(rop3::srcCopy, dx, dy, w, h, sx, sy, w, h, QImage(), true);
        const QByteArrayView bits = p.fromByte(18);
        const ByteReader header(bits);
        // The height is the signed number at byte 8, negative for rows stored top down. It is
        // widened before abs(), as the lowest 32-bit value has no positive twin. A header under 40
        // bytes gives 0 and takes the whole-bitmap path.
        const qint64 rows = header.has(0, 12) && header.u32le(0) >= 40 ? std::abs(qint64(header.i32le(8))) : 0;
        // A height of 100 with scans 100 from row 0 is the whole bitmap; scans 20 from row 40 is a
        // band.
        if (rows != 0 && scans > 0 && (first != 0 || scans != rows)) {
            // A copy of its own, because keepRowsOfBand() changes it while `bits` only views the
            // record.
            QByteArray band = bits.toByteArray();
            keepRowsOfBand(band, scans);
            const Dib dib = decodePackedDib(band, paletteColors, e.selectedPalette());
            if (!e.spend(pixels(dib.image)))
                return;
            if (dib.image.isNull())
                return e.skip();
            return e.scanLineBand(dx, dy, w, h, sx, sy, first, dib);
        }
        const Dib dib = decodePackedDib(bits, paletteColors, e.selectedPalette());
        if (!e.spend(pixels(dib.image)))
            return;
        // The same width and height serve source and destination, as this record cannot scale.
        e.blit(rop3::srcCopy, dx, dy, w, h, sx, sy, w, h, dib.image, dib.bottomUp);
        break;
    }
    default:
        playBlit(r);
        break;
    }
}

} // namespace

bool playRecord(Engine &engine, quint8 function, const RecordParams &p)
{
    // Counted before the budget is asked, so the record that uses it up is in the count as well.
    engine.countRecord();
    if (!engine.spend(recordCost))
        return false;
    const Record r { engine, function, p };
    switch (recordGroup(function)) {
    case RecordGroup::End:
        // False here means the regular end, elsewhere a full object table or a stopped engine; the
        // return value alone does not tell them apart.
        return false;
    case RecordGroup::State:
        playState(r);
        break;
    case RecordGroup::Mapping:
        if (!playMapping(r))
            return false;
        break;
    case RecordGroup::Object:
        if (!playObject(r))
            return false;
        break;
    case RecordGroup::Shape:
        if (!playShape(r))
            return false;
        break;
    case RecordGroup::Clip:
        playClip(r);
        break;
    case RecordGroup::Text:
        playText(r);
        break;
    case RecordGroup::Bitmap:
        playBitmap(r);
        break;
    case RecordGroup::Ignored:
        break;
    case RecordGroup::Unknown:
        // Unlike the ignored kinds, an unknown record counts as skipped.
        engine.skip();
        break;
    }
    // The state, clip, text and bitmap functions return nothing, so a stop during one of them is
    // noticed only here.
    return !engine.stopped();
}

} // namespace tessik::decoding::wmf
