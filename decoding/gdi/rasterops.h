// SPDX-License-Identifier: MIT
#pragma once

// Raster operations: how the binary operations of pens and brushes (SetROP2) and the ternary
// operations of blits are drawn with Qt's composition modes.

#include <QImage>
#include <QPainter>
#include <QRgb>

namespace tessik::decoding::gdi {

// The colour bits of a 32-bit device pixel: its alpha or padding byte left out.
inline constexpr quint32 colorMask = 0x00FFFFFFu;

// `color`, made opaque, as a pixel of the 32-bit `format`.
quint32 devicePixel(QRgb color, QImage::Format format);

// The composition mode of a binary raster operation (rop2::black .. rop2::white); SourceOver
// for rop2::copyPen and unknown values. rop2::nop draws nothing and is handled by the caller.
QPainter::CompositionMode rop2Mode(int rop2);

// How a blit's ternary raster operation is drawn: from the bitmap (Source) or with the brush
// only (Pattern) through a Qt composition mode, on the destination only, as a fill with a
// fixed colour, or, for the operations Qt has no mode for (those that combine the brush with
// the bitmap, and every code without a name), pixel by pixel from its truth table (Ternary).
struct BlitOp
{
    enum Kind { Source, Pattern, Destination, Fill, Ternary } kind = Source;
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    QRgb fill = 0;
};
BlitOp blitOp(quint32 rop);

// The operation index of a ternary raster operation code: its truth table, bit p*4 + s*2 + d
// giving the result for pattern bit p, source bit s and destination bit d.
inline quint8 ropIndex(quint32 rop)
{
    return quint8(rop >> 16);
}

// Whether the result depends on the source (the bitmap) of the operation code `rop`, and
// whether it depends on the pattern (the brush) of the operation `index`.
bool ropUsesSource(quint32 rop);
bool indexUsesPattern(quint8 index);

// The operation applied to every bit of the pattern, source and destination words.
inline quint32 ternaryRop(quint8 index, quint32 p, quint32 s, quint32 d)
{
    quint32 result = 0;
    for (int bit = 0; bit < 8; ++bit) {
        if (index >> bit & 1)
            result |= (bit & 4 ? p : ~p) & (bit & 2 ? s : ~s) & (bit & 1 ? d : ~d);
    }
    return result;
}

} // namespace tessik::decoding::gdi
