// SPDX-License-Identifier: MIT
#pragma once

// The GDI's numbers, as Windows and enhanced metafiles carry them in their records' parameters:
// mapping modes, background and fill modes, pen, brush and hatch styles, colour-table usage,
// binary and ternary raster operations, text alignment and ExtTextOut options, flood fills.

#include <QtGlobal>

namespace tessik::decoding::gdi {

enum MapMode {
    mmText = 1,
    mmLoMetric,
    mmHiMetric,
    mmLoEnglish,
    mmHiEnglish,
    mmTwips,
    mmIsotropic,
    mmAnisotropic,
};

// Background modes.
inline constexpr int bkTransparent = 1;
inline constexpr int bkOpaque = 2;

// Polygon fill modes.
inline constexpr int fillAlternate = 1;
inline constexpr int fillWinding = 2;

// Pen styles: the line style in the low bits, the end cap and the join in higher ones.
namespace pen {
inline constexpr quint16 styleMask = 0x000F;
inline constexpr int solid = 0;
inline constexpr int dash = 1;
inline constexpr int dot = 2;
inline constexpr int dashDot = 3;
inline constexpr int dashDotDot = 4;
inline constexpr int null = 5;
inline constexpr int insideFrame = 6;
inline constexpr int alternate = 8;
inline constexpr quint16 capMask = 0x0F00;
inline constexpr quint16 capSquare = 0x0100;
inline constexpr quint16 capFlat = 0x0200;
inline constexpr quint16 joinMask = 0xF000;
inline constexpr quint16 joinBevel = 0x1000;
inline constexpr quint16 joinMiter = 0x2000;
} // namespace pen

// Brush styles.
namespace brush {
inline constexpr int solid = 0;
inline constexpr int null = 1;
inline constexpr int hatched = 2;
inline constexpr int pattern = 3;
inline constexpr int dibPattern = 5;
inline constexpr int dibPatternPt = 6;
} // namespace brush

// Hatch styles: 0 to 5 are line patterns (bitmaps.h); the later ones fill solid in the brush's,
// the text or the background colour (dithering is not simulated).
namespace hatch {
inline constexpr int solidColor = 6;
inline constexpr int ditheredColor = 7;
inline constexpr int solidTextColor = 8;
inline constexpr int ditheredTextColor = 9;
inline constexpr int solidBkColor = 10;
inline constexpr int ditheredBkColor = 11;
} // namespace hatch

// Colour usage of DIBs: the colour table holds colours, or indices into the selected palette.
inline constexpr int dibRgbColors = 0;
inline constexpr int dibPalColors = 1;
inline constexpr int dibPalIndices = 2; // no colour table: the bits index the device's palette

// Binary raster operations of pens and brushes (SetROP2): how the drawn colour P meets the
// destination D.
namespace rop2 {
inline constexpr int black = 1;
inline constexpr int notMergePen = 2; // not (P or D)
inline constexpr int maskNotPen = 3; // not P and D
inline constexpr int notCopyPen = 4; // not P
inline constexpr int maskPenNot = 5; // P and not D
inline constexpr int notDest = 6; // not D
inline constexpr int xorPen = 7; // P xor D
inline constexpr int notMaskPen = 8; // not (P and D)
inline constexpr int maskPen = 9; // P and D
inline constexpr int notXorPen = 10; // not (P xor D)
inline constexpr int nop = 11; // D
inline constexpr int mergeNotPen = 12; // not P or D
inline constexpr int copyPen = 13; // P
inline constexpr int mergePenNot = 14; // P or not D
inline constexpr int mergePen = 15; // P or D
inline constexpr int white = 16;
} // namespace rop2

// Ternary raster operations of blits: the operation index (bits 16..23) gives the result for
// every combination of pattern P (0xF0), source S (0xCC) and destination D (0xAA).
namespace rop3 {
inline constexpr quint32 srcCopy = 0x00CC0020; // S
inline constexpr quint32 srcPaint = 0x00EE0086; // S or D
inline constexpr quint32 srcAnd = 0x008800C6; // S and D
inline constexpr quint32 srcInvert = 0x00660046; // S xor D
inline constexpr quint32 srcErase = 0x00440328; // S and not D
inline constexpr quint32 notSrcCopy = 0x00330008; // not S
inline constexpr quint32 notSrcErase = 0x001100A6; // not (S or D)
inline constexpr quint32 mergePaint = 0x00BB0226; // not S or D
inline constexpr quint32 mergeCopy = 0x00C000CA; // P and S
inline constexpr quint32 patCopy = 0x00F00021; // P
inline constexpr quint32 patInvert = 0x005A0049; // P xor D
inline constexpr quint32 patPaint = 0x00FB0A09; // P or not S or D
inline constexpr quint32 dstInvert = 0x00550009; // not D
inline constexpr quint32 blackness = 0x00000042; // 0
inline constexpr quint32 whiteness = 0x00FF0062; // 1
inline constexpr quint32 dstCopy = 0x00AA0029; // D
} // namespace rop3

// Text alignment (SetTextAlign).
namespace align {
inline constexpr int updateCp = 0x0001; // draw at and move the current position
inline constexpr int horizontalMask = 0x0006;
inline constexpr int right = 0x0002;
inline constexpr int center = 0x0006;
inline constexpr int verticalMask = 0x0018;
inline constexpr int bottom = 0x0008;
inline constexpr int baseline = 0x0018;
} // namespace align

// ExtTextOut options.
namespace eto {
inline constexpr int opaque = 0x0002;
inline constexpr int clipped = 0x0004;
inline constexpr int glyphIndex = 0x0010;
inline constexpr int pdy = 0x2000; // the spacing array holds x and y pairs
} // namespace eto

// Flood fill modes (ExtFloodFill).
inline constexpr int floodBorder = 0;
inline constexpr int floodSurface = 1;

} // namespace tessik::decoding::gdi
