// SPDX-License-Identifier: MIT
#include "bitmaplayout.h"

#include <algorithm>

namespace tessik::decoding::bitmap {

QString truncatedHeader()
{
    return QStringLiteral("the file is truncated (it ends inside the bitmap header)");
}

namespace {

QString codingOf(const InfoHeader &h, bool icon, Coding &coding)
{
    const quint32 bits = h.bitCount;
    const auto wrongBits = [&](const char *what) {
        return QStringLiteral("the header combines %1 compression with %2 bits a pixel")
            .arg(QLatin1String(what))
            .arg(bits);
    };
    switch (h.compression) {
    case compressionRgb:
        coding = Coding::Plain;
        break;
    case compressionRle8:
        if (bits != 8)
            return wrongBits("RLE8");
        coding = Coding::Rle8;
        break;
    case compressionRle4:
        if (bits != 4)
            return wrongBits("RLE4");
        coding = Coding::Rle4;
        break;
    case compressionBitfields:
        if (h.os2)
            return QStringLiteral("it uses OS/2 Huffman 1D compression, which Tessik cannot read");
        if (bits != 16 && bits != 32)
            return wrongBits("bit-field");
        coding = Coding::Plain;
        break;
    case compressionJpeg:
        if (h.os2) {
            if (bits != 24)
                return wrongBits("RLE24");
            coding = Coding::Rle24;
        } else {
            coding = Coding::EmbeddedJpeg;
        }
        break;
    case compressionPng:
        if (h.os2)
            return QStringLiteral("it uses an unknown compression (%1)").arg(h.compression);
        coding = Coding::EmbeddedPng;
        break;
    case compressionAlphaBitfields:
        if (h.os2)
            return QStringLiteral("it uses an unknown compression (%1)").arg(h.compression);
        if (bits != 16 && bits != 32)
            return wrongBits("bit-field");
        coding = Coding::Plain;
        break;
    case compressionCmyk:
    case compressionCmykRle8:
    case compressionCmykRle4:
        return QStringLiteral("it uses CMYK compression (%1), which Tessik cannot read").arg(h.compression);
    default:
        return QStringLiteral("it uses an unknown compression (%1)").arg(h.compression);
    }
    const bool embedded = coding == Coding::EmbeddedJpeg || coding == Coding::EmbeddedPng;
    if (!embedded && !isKnownBitCount(bits))
        return QStringLiteral("the header gives %1 bits a pixel, which no bitmap uses").arg(bits);
    if (icon && coding != Coding::Plain)
        return QStringLiteral("the icon image is compressed (compression %1), which icons do not allow")
            .arg(h.compression);
    if (icon && bits == 64)
        return QStringLiteral("the icon image has 64 bits a pixel, which icons do not allow");
    return {};
}

} // namespace

bool isKnownBitCount(quint32 bitCount)
{
    switch (bitCount) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
    case 64:
        return true;
    default:
        return false;
    }
}

QString readInfoHeader(const ByteReader &src, qint64 pos, InfoHeader &h)
{
    if (!src.has(pos, 4))
        return truncatedHeader();
    h.size = src.u32le(pos);
    if (h.size == dibCoreHeaderSize) {
        if (!src.has(pos, dibCoreHeaderSize))
            return truncatedHeader();
        h.core = true;
        h.os2 = true;
        h.width = src.u16le(pos + 4);
        h.height = src.u16le(pos + 6);
        h.planes = src.u16le(pos + 8);
        h.bitCount = src.u16le(pos + 10);
        return {};
    }
    const bool windows = isWindowsDibHeaderSize(h.size);
    if (!isDibHeaderSize(h.size))
        return QStringLiteral("the bitmap header has an unknown size (%1 bytes)").arg(h.size);
    if (!src.has(pos, h.size))
        return truncatedHeader();
    h.os2 = !windows;
    // A field the header stops short of is 0.
    const auto field32
        = [&](qint64 offset) -> quint32 { return offset + 4 <= qint64(h.size) ? src.u32le(pos + offset) : 0; };
    const auto field16
        = [&](qint64 offset) -> quint32 { return offset + 2 <= qint64(h.size) ? src.u16le(pos + offset) : 0; };
    h.width = qint32(field32(4));
    h.height = qint32(field32(8));
    h.planes = field16(12);
    h.bitCount = field16(14);
    h.compression = field32(16);
    h.imageSize = field32(20);
    h.colorsUsed = field32(32);
    if (windows && h.size >= dibV2HeaderSize) {
        for (int i = 0; i < 3; ++i)
            h.masks[size_t(i)] = src.u32le(pos + 40 + 4 * i);
        h.headerMaskCount = 3;
        if (h.size >= dibV3HeaderSize) {
            h.masks[3] = src.u32le(pos + 52);
            h.headerMaskCount = 4;
        }
    }
    return {};
}

QString layOut(const ByteReader &src, qint64 infoPos, qint64 pixelOffset, DibLayout dibLayout, Layout &out)
{
    const bool icon = dibLayout == DibLayout::IconImage;
    InfoHeader h;
    QString problem = readInfoHeader(src, infoPos, h);
    if (!problem.isEmpty())
        return problem;
    if (h.planes != 1)
        return QStringLiteral("the header gives %1 colour planes; a bitmap has 1").arg(h.planes);
    problem = codingOf(h, icon, out.coding);
    if (!problem.isEmpty())
        return problem;

    if (h.width < 0)
        return QStringLiteral("the header gives a negative width (%1)").arg(h.width);
    out.width = h.width;
    out.topDown = h.height < 0;
    out.height = out.topDown ? -h.height : h.height;
    if (icon)
        out.height /= 2;
    out.bitCount = int(h.bitCount);
    const bool runLength = out.coding == Coding::Rle4 || out.coding == Coding::Rle8 || out.coding == Coding::Rle24;
    if (runLength && out.topDown)
        return QStringLiteral("the header marks a run-length bitmap as top-down, which is not allowed");
    const bool embedded = out.coding == Coding::EmbeddedJpeg || out.coding == Coding::EmbeddedPng;
    if (!embedded) {
        if (const std::optional<Failure> tooLarge = pictureSizeProblem(out.width, out.height))
            return tooLarge->reason();
    }
    // Colour masks: inside a 52-byte or larger Windows header, otherwise after a 40-byte one.
    qint64 after = infoPos + h.size;
    if (out.coding == Coding::Plain && (out.bitCount == 16 || out.bitCount == 32)) {
        if (h.compression == compressionBitfields || h.compression == compressionAlphaBitfields) {
            const int wanted = h.compression == compressionAlphaBitfields ? 4 : 3;
            if (h.headerMaskCount >= 3) {
                out.masks = h.masks;
                if (h.headerMaskCount < 4)
                    out.masks[3] = 0;
            } else {
                if (!src.has(after, 4 * wanted))
                    return QStringLiteral("the file is truncated (it ends inside the colour masks)");
                for (int i = 0; i < wanted; ++i)
                    out.masks[size_t(i)] = src.u32le(after + 4 * i);
                after += 4 * wanted;
            }
        } else if (out.bitCount == 16) {
            out.masks = { 0x7C00, 0x03E0, 0x001F, 0 };
        } else {
            // The fourth byte is padding, except inside an icon, or where a V4/V5 header names
            // an alpha mask.
            quint32 alpha = 0;
            if (icon)
                alpha = 0xFF000000u;
            else if (h.headerMaskCount == 4)
                alpha = h.masks[3] & 0xFF000000u;
            out.masks = { 0x00FF0000, 0x0000FF00, 0x000000FF, alpha };
            out.dropsEmptyAlpha = true;
        }
    }
    if (icon)
        out.dropsEmptyAlpha = true;

    // The palette.
    const qint64 entrySize = h.core ? 3 : 4;
    const bool indexed = out.bitCount >= 1 && out.bitCount <= 8 && !embedded;
    const qint64 maxColours = indexed ? qint64(1) << out.bitCount : 0;
    qint64 declared = h.colorsUsed;
    if (indexed && declared == 0)
        declared = maxColours;
    const qint64 paletteBytes = declared * entrySize;
    const bool paletteFits = src.has(after, paletteBytes);
    if (indexed && declared > maxColours && !paletteFits)
        return QStringLiteral("the header claims a palette of %1 colours, more than the file holds").arg(declared);
    if (!indexed && pixelOffset < after && !paletteFits)
        return QStringLiteral("the header claims a palette of %1 colours, more than the file holds").arg(declared);

    qint64 usable = declared;
    if (pixelOffset >= after) {
        out.pixelPos = pixelOffset;
        usable = std::min(declared, (pixelOffset - after) / entrySize);
    } else {
        out.pixelPos = after + paletteBytes;
    }
    out.palette.fill(opaqueBlack);
    if (indexed) {
        const qint64 count = std::min(usable, maxColours);
        if (!src.has(after, count * entrySize)) {
            return QStringLiteral("the file is truncated (the palette ends after %1 of %2 colours)")
                .arg(std::max<qint64>(0, src.size() - after) / entrySize)
                .arg(count);
        }
        for (qint64 i = 0; i < count; ++i) {
            const qint64 p = after + i * entrySize;
            out.palette[size_t(i)] = qRgb(src.u8(p + 2), src.u8(p + 1), src.u8(p));
        }
    }

    // The size field of the pixel data is often wrong, so it is not trusted: the pixels
    // themselves show whether the file is complete. Only an embedded picture is cut to it.
    const qint64 rest = std::max<qint64>(0, src.size() - out.pixelPos);
    if (embedded)
        out.embeddedSize = h.imageSize != 0 ? std::min<qint64>(h.imageSize, rest) : rest;
    return {};
}

} // namespace tessik::decoding::bitmap
