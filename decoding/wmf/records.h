// SPDX-License-Identifier: MIT
#pragma once

// The numbers of the Windows metafile format, its record functions, and the reader of one
// record's parameter words. The GDI constants the parameters carry are gdi/constants.h.

#include "bytereader.h"
#include "gdi/constants.h"

#include <QByteArrayView>
#include <QtGlobal>

namespace tessik::decoding::wmf {

// A Windows metafile's records are calls of the GDI: its reader names the engine's types and
// numbers (gdi/) as its own.
using namespace gdi;

// Record functions, by their low byte (the low bytes are unique; the high byte only counts
// parameter words and is not reliable).
enum Function : quint8 {
    fnEof = 0x00,
    fnSetBkColor = 0x01,
    fnSetBkMode = 0x02,
    fnSetMapMode = 0x03,
    fnSetRop2 = 0x04,
    fnSetRelAbs = 0x05,
    fnSetPolyFillMode = 0x06,
    fnSetStretchBltMode = 0x07,
    fnSetTextCharExtra = 0x08,
    fnSetTextColor = 0x09,
    fnSetTextJustification = 0x0A,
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
    fnSetMapperFlags = 0x31,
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

// What a record does, which decides the part of the player that plays it.
enum class RecordGroup {
    End, // the end-of-file record
    State, // colours, modes, alignment: the drawing state
    Mapping, // window, viewport, mapping mode, SaveDC and RestoreDC
    Object, // creating, selecting and deleting objects, palettes
    Shape, // lines, shapes, pixels, flood fills
    Clip, // clipping and region drawing
    Text,
    Bitmap, // blits and DIBs
    Ignored, // state the player does not use, escapes: applied by doing nothing
    Unknown, // not played: skipped and counted
};

RecordGroup recordGroup(quint8 function);

// The parameters of one record, read through bounds checks: a word past the end reads as 0.
class RecordParams
{
public:
    RecordParams() = default;
    explicit RecordParams(QByteArrayView bytes)
        : m_reader(bytes)
    {
    }

    qsizetype bytes() const { return qsizetype(m_reader.size()); }
    qsizetype words() const { return bytes() / 2; }
    quint16 u16(qsizetype w) const { return m_reader.u16le(qint64(w) * 2); }
    int i16(qsizetype w) const { return qint16(u16(w)); }
    // Two words, low first; a missing high word reads as 0.
    quint32 u32(qsizetype w) const { return quint32(u16(w)) | quint32(u16(w + 1)) << 16; }
    quint8 u8(qsizetype b) const { return m_reader.u8(b); }
    // The bytes from `b` to the end of the record; empty when `b` is not inside.
    QByteArrayView fromByte(qsizetype b) const
    {
        if (b < 0 || b >= bytes())
            return {};
        return m_reader.view(b, bytes() - b);
    }

private:
    ByteReader m_reader;
};

} // namespace tessik::decoding::wmf
