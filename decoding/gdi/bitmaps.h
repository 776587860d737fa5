// SPDX-License-Identifier: MIT
#pragma once

// Bitmaps for the metafile player: the two kinds of bitmap a metafile carries (device-dependent
// Bitmap16 and packed DIBs), and hatch brush tiles.

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QRgb>

#include <vector>

namespace tessik::decoding::gdi {

// Decodes a Bitmap16 (a device-dependent bitmap: rows top-down, no palette) at the start of
// `b`. 1-bit bitmaps take `zero` and `one` for their bits; 16-bit ones are 5-5-5, 24- and
// 32-bit ones B, G, R. 4 and 8 bits need the device's palette and give a null image, as do a
// size beyond the picture limits and bits that end more than a row early (rows are read a
// word apart when the bits hold too little for the width in bytes the header gives).
QImage decodeBitmap16(QByteArrayView b, QRgb zero, QRgb one);

// A DIB as decoded for drawing, and whether its rows were stored bottom-up (source rectangles
// count from the bottom row then).
struct Dib
{
    QImage image; // null when the DIB cannot be decoded
    bool bottomUp = true;
};

// Decodes a packed DIB (header, colour table, bits) with the bitmap decoder. With
// `paletteColors` (DIB_PAL_COLORS) the colour table holds 16-bit indices into `palette` (null:
// the default palette of twenty system colours); they are replaced by those colours first. A
// bitmap within the size limits that the memory left cannot hold throws std::bad_alloc, which
// ends the drawing as out of memory.
Dib decodePackedDib(QByteArrayView dib, bool paletteColors, const std::vector<QRgb> *palette);

// Makes a packed DIB whose bits hold only `scanLines` rows of the bitmap its header describes (a
// band of SetDIBitsToDevice) the bitmap of those rows: its header's height (the sign kept) and,
// for uncompressed bits, no image size. Nothing changes for `scanLines` of 0 or other headers.
void keepRowsOfBand(QByteArray &packed, qint64 scanLines);

// An 8 x 8 device-pixel hatch tile (styles 0..5: horizontal, vertical, the two diagonals, cross,
// diagonal cross): lines in `color`, gaps in `background` when `opaque`, transparent otherwise.
QImage hatchTile(int hatch, QRgb color, bool opaque, QRgb background);

} // namespace tessik::decoding::gdi
