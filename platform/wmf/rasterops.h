#pragma once

// Raster operations: how the binary operations of pens and brushes (SetROP2) and the ternary
// operations of blits are drawn with Qt's composition modes.

#include <QPainter>
#include <QRgb>

namespace tessik::platform::wmf {

// The composition mode of a binary raster operation (rop2::black .. rop2::white); SourceOver
// for rop2::copyPen and unknown values. rop2::nop draws nothing and is handled by the caller.
QPainter::CompositionMode rop2Mode(int rop2);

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

} // namespace tessik::platform::wmf
