// SPDX-License-Identifier: MIT
#include "gifdecoder.h"

#include "bytereader.h"

#include <QRgb>

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace tessik::decoding {

namespace {

constexpr QRgb opaqueBlack = 0xFF000000u;
constexpr QRgb opaqueWhite = 0xFFFFFFFFu;
constexpr qint64 screenDescriptorEnd = 13;

// The file's bytes as giflib reads them, through its read callback. Running out is noted, so
// that giflib's "failed to read" can be told as the file being truncated.
struct Source
{
    QByteArrayView bytes;
    qint64 pos = 0;
    bool ranOut = false;
};

int readBytes(GifFileType *gif, GifByteType *to, int count)
{
    auto *source = static_cast<Source *>(gif->UserData);
    const qint64 available = std::clamp<qint64>(source->bytes.size() - source->pos, 0, qMax(count, 0));
    if (available < count)
        source->ranOut = true;
    if (available > 0)
        std::memcpy(to, source->bytes.data() + source->pos, size_t(available));
    source->pos += available;
    return int(available);
}

struct GifCloser
{
    void operator()(GifFileType *gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using GifFile = std::unique_ptr<GifFileType, GifCloser>;

Failure notEnoughMemory()
{
    return Failure::noMemory(QStringLiteral("there is not enough memory to decode the GIF picture"));
}

QString giflibReason(int error)
{
    const char *text = GifErrorString(error);
    return QStringLiteral("giflib: %1").arg(text != nullptr ? QString::fromLatin1(text) : QString::number(error));
}

// Why giflib stopped at `where` ("it ends before its first image", ...): the file running
// out, or giflib's own error.
Failure failure(const GifFileType *gif, const Source &source, const QString &where)
{
    if (source.ranOut)
        return Failure::refused(QStringLiteral("the file is truncated (%1)").arg(where));
    if (gif->Error == D_GIF_ERR_NOT_ENOUGH_MEM)
        return notEnoughMemory();
    return Failure::refused(QStringLiteral("the GIF data cannot be decoded (%1)").arg(giflibReason(gif->Error)));
}

Failure rowsFailure(const GifFileType *gif, const Source &source, qint64 rows, qint64 height)
{
    if (source.ranOut)
        return Failure::refused(QStringLiteral("the file is truncated (the GIF image data ends after %1 of %2 rows)")
                                    .arg(rows)
                                    .arg(height));
    if (gif->Error == D_GIF_ERR_NOT_ENOUGH_MEM)
        return notEnoughMemory();
    if (gif->Error == D_GIF_ERR_EOF_TOO_SOON)
        return Failure::refused(QStringLiteral("the GIF image data ends after %1 of %2 rows").arg(rows).arg(height));
    return Failure::refused(QStringLiteral("the GIF image data is damaged after %1 of %2 rows (%3)")
                                .arg(rows)
                                .arg(height)
                                .arg(giflibReason(gif->Error)));
}

// The LZW code size that follows the image descriptor starting at `pos` (after its 0x2C), or
// -1 when the file ends before it. giflib refuses a code size over 8 as a failed read, which
// would read as a file cut short; such a size is refused here first, by name.
int lzwCodeSize(QByteArrayView data, qint64 pos)
{
    const ByteReader bytes(data);
    if (!bytes.has(pos, 9))
        return -1;
    const int flags = bytes.u8(pos + 8);
    const qint64 at = pos + 9 + ((flags & 0x80) ? 3 * (qint64(2) << (flags & 7)) : 0);
    return bytes.has(at, 1) ? bytes.u8(at) : -1;
}

// The last graphic control extension's transparent colour index, or -1; `block` is the
// extension's first data block, its length first (a block shorter than 4 bytes names none).
int transparentIndex(const GifByteType *block, int current)
{
    if (block == nullptr || block[0] < 4)
        return current;
    return (block[1] & 1) ? block[4] : -1;
}

// The 256 colours an index can give: the colour table's (local, else global), then past it
// transparent when the image has a transparent colour and opaque white when not (as Qt's
// reader has it); every index is opaque black when there is no table at all.
std::array<QRgb, 256> colourTable(const ColorMapObject *map, int transparent)
{
    const bool table = map != nullptr && map->Colors != nullptr;
    std::array<QRgb, 256> colours {};
    colours.fill(transparent >= 0 ? 0u : table ? opaqueWhite : opaqueBlack);
    if (table) {
        const int count = std::clamp(map->ColorCount, 0, 256);
        for (int i = 0; i < count; ++i)
            colours[size_t(i)] = qRgb(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue);
    }
    if (transparent >= 0)
        colours[size_t(transparent)] = 0;
    return colours;
}

// The colour of the screen where the first image does not cover it: transparent with a
// transparent colour, else the global table's background colour (white when its index is
// past the table), else black.
QRgb backgroundColour(const GifFileType *gif, int transparent)
{
    if (transparent >= 0)
        return 0;
    const ColorMapObject *global = gif->SColorMap;
    if (global == nullptr || global->Colors == nullptr)
        return opaqueBlack;
    if (gif->SBackGroundColor < 0 || gif->SBackGroundColor >= global->ColorCount)
        return opaqueWhite;
    const GifColorType &c = global->Colors[gif->SBackGroundColor];
    return qRgb(c.Red, c.Green, c.Blue);
}

} // namespace

bool looksLikeGif(QByteArrayView bytes)
{
    return bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a");
}

QSize gifScreenSize(QByteArrayView data)
{
    const ByteReader bytes(data);
    if (!bytes.has(0, screenDescriptorEnd))
        return {};
    return QSize(bytes.u16le(6), bytes.u16le(8));
}

DecodeOutcome decodeGifFirstFrame(QByteArrayView data)
{
    Source source { data };
    int openError = 0;
    const GifFile gif(DGifOpen(&source, readBytes, &openError));
    if (!gif) {
        if (source.ranOut)
            return Failure::refused(source.bytes.size() < screenDescriptorEnd
                                        ? QStringLiteral("the file is truncated (it ends inside the GIF header)")
                                        : QStringLiteral("the file is truncated (it ends inside the colour table)"));
        if (openError == D_GIF_ERR_NOT_ENOUGH_MEM)
            return notEnoughMemory();
        return Failure::refused(QStringLiteral("the GIF data cannot be decoded (%1)").arg(giflibReason(openError)));
    }
    const qint64 screenWidth = gif->SWidth;
    const qint64 screenHeight = gif->SHeight;
    if (screenWidth > 0 && screenHeight > 0) {
        if (std::optional<Failure> problem = pictureSizeProblem(screenWidth, screenHeight))
            return std::move(*problem);
    }

    // Extensions up to the first image; only the graphic control extension matters to it.
    int transparent = -1;
    const QString beforeImage = QStringLiteral("it ends before its first image");
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR)
            return failure(gif.get(), source, beforeImage);
        if (type == IMAGE_DESC_RECORD_TYPE)
            break;
        if (type == TERMINATE_RECORD_TYPE)
            return Failure::refused(QStringLiteral("the GIF file holds no image"));
        if (type != EXTENSION_RECORD_TYPE)
            return Failure::refused(QStringLiteral("the GIF data is damaged (an unknown block before the image)"));
        int code = 0;
        GifByteType *block = nullptr;
        if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR)
            return failure(gif.get(), source, beforeImage);
        if (code == GRAPHICS_EXT_FUNC_CODE)
            transparent = transparentIndex(block, transparent);
        while (block != nullptr) {
            if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR)
                return failure(gif.get(), source, beforeImage);
        }
    }

    if (const int codeSize = lzwCodeSize(data, source.pos); codeSize > 8)
        return Failure::refused(QStringLiteral("the GIF data is damaged (an LZW code size of %1)").arg(codeSize));
    if (DGifGetImageDesc(gif.get()) == GIF_ERROR)
        return failure(gif.get(), source, QStringLiteral("it ends inside the image descriptor"));
    const GifImageDesc &image = gif->Image;
    const qint64 left = image.Left;
    const qint64 top = image.Top;
    const qint64 width = image.Width;
    const qint64 height = image.Height;
    if (width > 0 && height > 0) {
        if (pictureSizeProblem(width, height))
            return Failure::refused(QStringLiteral("its first image is %1 x %2 pixels, more than Tessik reads (at "
                                                   "most %3 pixels a side and %4 pixels in all)")
                                        .arg(width)
                                        .arg(height)
                                        .arg(maxPictureSide)
                                        .arg(maxPicturePixels));
    }
    const qint64 pictureWidth = screenWidth > 0 ? screenWidth : left + width;
    const qint64 pictureHeight = screenHeight > 0 ? screenHeight : top + height;

    Result<QImage> allocated = allocatePicture(pictureWidth, pictureHeight);
    if (!allocated.ok())
        return allocated.failure();
    QImage picture = std::move(allocated).value();
    if (left > 0 || top > 0 || width < pictureWidth || height < pictureHeight)
        picture.fill(backgroundColour(gif.get(), transparent));
    if (width == 0 || height == 0)
        return StoredPicture { picture };

    const std::array<QRgb, 256> colours
        = colourTable(image.ColorMap != nullptr ? image.ColorMap : gif->SColorMap, transparent);
    // The part of each row that lies on the screen.
    const qint64 shown = std::clamp<qint64>(pictureWidth - left, 0, width);
    std::vector<GifPixelType> line(static_cast<size_t>(width));
    qint64 rowsRead = 0;
    const auto readRow = [&](qint64 y) {
        if (DGifGetLine(gif.get(), line.data(), int(width)) == GIF_ERROR)
            return false;
        ++rowsRead;
        if (top + y < pictureHeight && shown > 0) {
            auto *to = reinterpret_cast<QRgb *>(picture.scanLine(int(top + y))) + left;
            for (qint64 x = 0; x < shown; ++x)
                to[x] = colours[line[size_t(x)]];
        }
        return true;
    };
    // Interlaced rows come in four passes: every 8th from 0, every 8th from 4, every 4th from
    // 2, every 2nd from 1.
    static constexpr int passStart[] = { 0, 4, 2, 1 };
    static constexpr int passStep[] = { 8, 8, 4, 2 };
    const int passes = image.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const int start = image.Interlace ? passStart[pass] : 0;
        const int step = image.Interlace ? passStep[pass] : 1;
        for (qint64 y = start; y < height; y += step) {
            if (!readRow(y))
                return rowsFailure(gif.get(), source, rowsRead, height);
        }
    }
    return StoredPicture { picture };
}

} // namespace tessik::decoding
