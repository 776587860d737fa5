// SPDX-License-Identifier: MIT
#include "bitmapdecoder.h"

#include "bitmaplayout.h"
#include "bitmappixels.h"
#include "bitmaprunlength.h"
#include "bytereader.h"
#include "raster/pngdecoder.h"
#include "raster/qtimagereader.h"

namespace tessik::decoding {

using namespace bitmap;

namespace {

DecodeOutcome decodeInfo(const ByteReader &src, qint64 infoPos, qint64 pixelOffset, DibLayout dibLayout)
{
    Layout lay;
    if (const QString problem = layOut(src, infoPos, pixelOffset, dibLayout, lay); !problem.isEmpty())
        return Failure::refused(problem);

    QImage image;
    switch (lay.coding) {
    case Coding::EmbeddedJpeg:
    case Coding::EmbeddedPng: {
        const bool jpeg = lay.coding == Coding::EmbeddedJpeg;
        if (lay.embeddedSize == 0)
            return Failure::refused(QStringLiteral("the file is truncated (the %1 picture inside it is missing)")
                                        .arg(QLatin1String(jpeg ? "JPEG" : "PNG")));
        if (jpeg)
            return decodeWithQtReader(src.copy(lay.pixelPos, lay.embeddedSize), "jpeg");
        return decodePng(src.view(lay.pixelPos, lay.embeddedSize));
    }
    case Coding::Rle4:
    case Coding::Rle8:
    case Coding::Rle24: {
        Result<QImage> allocated = allocatePicture(lay.width, lay.height);
        if (!allocated.ok())
            return allocated.failure();
        image = std::move(allocated).value();
        if (const QString problem = decodeRunLength(src, lay, image); !problem.isEmpty())
            return Failure::refused(problem);
        break;
    }
    case Coding::Plain: {
        bool alphaUsed = false;
        if (std::optional<Failure> problem = decodePlain(src, lay, image, alphaUsed))
            return std::move(*problem);
        if (dibLayout == DibLayout::IconImage && !alphaUsed) {
            if (const QString problem = applyAndMask(src, lay, image); !problem.isEmpty())
                return Failure::refused(problem);
        }
        break;
    }
    }
    return StoredPicture { image };
}

} // namespace

DecodeOutcome decodeBitmapFile(QByteArrayView file)
{
    const ByteReader src(file);
    qint64 base = 0;
    if (src.has(0, 2) && src.u8(0) == 'B' && src.u8(1) == 'A') {
        // An OS/2 bitmap array: a 14-byte array header, then the first picture's own file
        // header. Offsets in it count from the start of the file.
        if (!src.has(bitmapFileHeaderSize, 2))
            return Failure::refused(truncatedHeader());
        if (src.u8(bitmapFileHeaderSize) != 'B' || src.u8(bitmapFileHeaderSize + 1) != 'M')
            return Failure::refused(
                QStringLiteral("it is an OS/2 bitmap array whose first picture is an icon or pointer, "
                               "which Tessik cannot read"));
        base = bitmapFileHeaderSize;
    }
    if (!src.has(base, bitmapFileHeaderSize) || src.u8(base) != 'B' || src.u8(base + 1) != 'M')
        return Failure::refused(src.has(base, 2) ? QStringLiteral("it is not a bitmap file") : truncatedHeader());
    // The file size field is often wrong, so it is not used: the pixels show whether the file
    // is complete.
    return decodeInfo(src, base + bitmapFileHeaderSize, src.u32le(base + 10), DibLayout::Standalone);
}

DecodeOutcome decodeDib(QByteArrayView dib, DibLayout layout)
{
    return decodeInfo(ByteReader(dib), 0, -1, layout);
}

bool looksLikeDib(QByteArrayView data)
{
    const ByteReader src(data);
    InfoHeader h;
    if (!readInfoHeader(src, 0, h).isEmpty())
        return false;
    if (h.planes != 1)
        return false;
    const bool embedded = !h.os2 && (h.compression == compressionJpeg || h.compression == compressionPng);
    return isKnownBitCount(h.bitCount) || (embedded && h.bitCount == 0);
}

DibSummary summariseDib(QByteArrayView dib, DibLayout layout)
{
    const ByteReader src(dib);
    InfoHeader h;
    DibSummary summary;
    if (!readInfoHeader(src, 0, h).isEmpty())
        return summary;
    summary.valid = true;
    summary.width = h.width;
    summary.height = h.height < 0 ? -h.height : h.height;
    if (layout == DibLayout::IconImage)
        summary.height /= 2;
    summary.bitCount = int(h.bitCount);
    return summary;
}

} // namespace tessik::decoding
