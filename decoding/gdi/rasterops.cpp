// SPDX-License-Identifier: MIT
#include "rasterops.h"

#include "constants.h"

namespace tessik::decoding::gdi {

// Turns raster operation codes into something Qt can draw. Binary codes map straight to a
// composition mode, while ternary codes map to a kind, a mode and a fill colour, with a truth
// table as the fallback. Two bit tests on that table tell whether the bitmap or the brush matters
// to the result.
quint32 devicePixel(QRgb color, QImage::Format format)
{
    QImage one(1, 1, QImage::Format_ARGB32);
    one.setPixel(0, 0, color | 0xFF000000u);
    // Qt does the channel ordering, and the pixel is read back as one 32-bit word, so the format
    // must have 32 bits a pixel. The converted image is a temporary that lives until the end of
    // this statement, long enough for the read.
    return *reinterpret_cast<const quint32 *>(one.convertToFormat(format).constScanLine(0));
}

QPainter::CompositionMode rop2Mode(int rop2)
{
    switch (rop2) {
    case rop2::black:
        return QPainter::RasterOp_ClearDestination;
    case rop2::notMergePen:
        return QPainter::RasterOp_NotSourceAndNotDestination;
    case rop2::maskNotPen:
        return QPainter::RasterOp_NotSourceAndDestination;
    case rop2::notCopyPen:
        return QPainter::RasterOp_NotSource;
    case rop2::maskPenNot:
        return QPainter::RasterOp_SourceAndNotDestination;
    case rop2::notDest:
        return QPainter::RasterOp_NotDestination;
    case rop2::xorPen:
        return QPainter::RasterOp_SourceXorDestination;
    case rop2::notMaskPen:
        return QPainter::RasterOp_NotSourceOrNotDestination;
    case rop2::maskPen:
        return QPainter::RasterOp_SourceAndDestination;
    case rop2::notXorPen:
        return QPainter::RasterOp_NotSourceXorDestination;
    case rop2::mergeNotPen:
        return QPainter::RasterOp_NotSourceOrDestination;
    case rop2::mergePenNot:
        return QPainter::RasterOp_SourceOrNotDestination;
    case rop2::mergePen:
        return QPainter::RasterOp_SourceOrDestination;
    case rop2::white:
        return QPainter::RasterOp_SetDestination;
    // A rop2::nop that got here would paint like copyPen, which is why drawPath returns before
    // asking for a mode.
    default:
        return QPainter::CompositionMode_SourceOver;
    }
}

// The whole 32-bit code is compared, not just its index, so a code that differs only in its low
// word goes to Ternary. The fill colour has meaning for Fill only.
BlitOp blitOp(quint32 rop)
{
    switch (rop) {
    case rop3::srcCopy:
        return { BlitOp::Source, QPainter::CompositionMode_SourceOver, 0 };
    case rop3::srcPaint:
        return { BlitOp::Source, QPainter::RasterOp_SourceOrDestination, 0 };
    case rop3::srcAnd:
        return { BlitOp::Source, QPainter::RasterOp_SourceAndDestination, 0 };
    case rop3::srcInvert:
        return { BlitOp::Source, QPainter::RasterOp_SourceXorDestination, 0 };
    case rop3::srcErase:
        return { BlitOp::Source, QPainter::RasterOp_SourceAndNotDestination, 0 };
    case rop3::notSrcCopy:
        return { BlitOp::Source, QPainter::RasterOp_NotSource, 0 };
    case rop3::notSrcErase:
        return { BlitOp::Source, QPainter::RasterOp_NotSourceAndNotDestination, 0 };
    case rop3::mergePaint:
        return { BlitOp::Source, QPainter::RasterOp_NotSourceOrDestination, 0 };
    case rop3::patCopy:
        return { BlitOp::Pattern, QPainter::CompositionMode_SourceOver, 0 };
    case rop3::patInvert:
        return { BlitOp::Pattern, QPainter::RasterOp_SourceXorDestination, 0 };
    case rop3::dstInvert:
        return { BlitOp::Destination, QPainter::RasterOp_NotDestination, 0 };
    case rop3::blackness:
        return { BlitOp::Fill, QPainter::CompositionMode_SourceOver, qRgb(0, 0, 0) };
    case rop3::whiteness:
        return { BlitOp::Fill, QPainter::CompositionMode_SourceOver, qRgb(255, 255, 255) };
    case rop3::dstCopy:
        return { BlitOp::Destination, QPainter::CompositionMode_DestinationOver, 0 }; // D: nothing
    default:
        break;
    }
    return { BlitOp::Ternary, QPainter::CompositionMode_SourceOver, 0 };
}

bool ropUsesSource(quint32 rop)
{
    const quint8 r = ropIndex(rop);
    // Bits 2, 3, 6 and 7 (0xCC) are the results for a source bit of 1, and the bits two places
    // lower those for 0. Index 0xF0 gives 0x30 on both sides, so the source is unused; 0xCC gives
    // 0 against 0x33, so it is used.
    return (r & 0x33) != ((r & 0xCC) >> 2);
}

bool indexUsesPattern(quint8 index)
{
    // The high four bits are the results for a pattern bit of 1, the low four for 0. Index 0xCC
    // has C in both, so no brush is needed; 0x5A has 5 and A, so one is.
    return (index & 0x0F) != (index >> 4);
}

} // namespace tessik::decoding::gdi
