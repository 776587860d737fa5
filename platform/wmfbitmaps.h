#pragma once

// Bitmaps for the metafile player: the two kinds of bitmap a metafile carries (device-dependent
// Bitmap16 and packed DIBs), raster operation codes of blits, and hatch brush tiles.

#include <QByteArrayView>
#include <QImage>
#include <QPainter>
#include <QRgb>

#include <vector>

namespace tessik::platform::wmf {

// Decodes a Bitmap16 (a device-dependent bitmap: rows top-down, no palette) at the start of
// `b`. 1-bit bitmaps take `zero` and `one` for their bits; 16-bit ones are 5-5-5, 24- and
// 32-bit ones B, G, R. 4 and 8 bits need the device's palette and give a null image, as do a
// size beyond the picture limits and bits that end early.
QImage decodeBitmap16(QByteArrayView b, QRgb zero, QRgb one);

// A DIB as decoded for drawing, and whether its rows were stored bottom-up (source rectangles
// count from the bottom row then).
struct Dib
{
    QImage image; // null when the DIB cannot be decoded
    bool bottomUp = true;
};

// Decodes a packed DIB (header, colour table, bits) with the bitmap decoder. With
// `paletteColors` (DIB_PAL_COLORS) the colour table holds 16-bit indices into `palette` (which
// may be null); they are replaced by those colours first.
Dib decodePackedDib(QByteArrayView dib, bool paletteColors, const std::vector<QRgb> *palette);

// How a blit's ternary raster operation is drawn: from the bitmap (Source) with a Qt
// composition mode, with the brush only (Pattern), on the destination only, or as a fill with
// a fixed colour. Unknown codes are classified by the operands they use.
struct BlitOp
{
    enum Kind { Source, Pattern, Destination, Fill } kind = Source;
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    QRgb fill = 0;
};
BlitOp blitOp(quint32 rop);

// An 8 x 8 device-pixel hatch tile (styles 0..5: horizontal, vertical, the two diagonals, cross,
// diagonal cross): lines in `color`, gaps in `background` when `opaque`, transparent otherwise.
QImage hatchTile(int hatch, QRgb color, bool opaque, QRgb background);

} // namespace tessik::platform::wmf
