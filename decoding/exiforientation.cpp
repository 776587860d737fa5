// SPDX-License-Identifier: MIT
#include "exiforientation.h"

#include "bytereader.h"

#include <QTransform>

namespace tessik::decoding {

namespace {

constexpr quint16 orientationTag = 274;
constexpr quint16 typeShort = 3;
constexpr quint16 typeLong = 4;

int validOrientation(std::optional<quint32> value)
{
    return value && *value >= 1 && *value <= 8 ? int(*value) : orientationAsStored;
}

} // namespace

std::optional<quint32> firstDirectoryValue(QByteArrayView tiff, quint16 tag)
{
    const ByteReader r(tiff);
    bool little = false;
    if (r.view(0, 4) == QByteArrayView("II*\0", 4))
        little = true;
    else if (r.view(0, 4) != QByteArrayView("MM\0*", 4))
        return std::nullopt;
    const auto u16 = [&r, little](qint64 pos) { return little ? r.u16le(pos) : r.u16be(pos); };
    const auto u32 = [&r, little](qint64 pos) { return little ? r.u32le(pos) : r.u32be(pos); };

    const qint64 directory = u32(4);
    if (!r.has(directory, 2))
        return std::nullopt;
    const qint64 entries = u16(directory);
    for (qint64 i = 0; i < entries; ++i) {
        const qint64 entry = directory + 2 + i * 12;
        if (!r.has(entry, 12))
            return std::nullopt;
        if (u16(entry) != tag)
            continue;
        const quint16 type = u16(entry + 2);
        const quint32 count = u32(entry + 4);
        if (count == 0 || (type != typeShort && type != typeLong))
            return std::nullopt;
        const qint64 valueBytes = type == typeShort ? 2 : 4;
        // Values that do not fit in the entry's four bytes lie at the offset given there.
        const qint64 at = qint64(count) * valueBytes <= 4 ? entry + 8 : qint64(u32(entry + 8));
        if (!r.has(at, valueBytes))
            return std::nullopt;
        return type == typeShort ? quint32(u16(at)) : u32(at);
    }
    return std::nullopt;
}

int tiffOrientation(QByteArrayView tiff)
{
    return validOrientation(firstDirectoryValue(tiff, orientationTag));
}

int exifOrientation(QByteArrayView exif)
{
    static constexpr QByteArrayView exifHeader("Exif\0\0", 6);
    if (exif.startsWith(exifHeader))
        exif = exif.sliced(exifHeader.size());
    return tiffOrientation(exif);
}

int webpOrientation(QByteArrayView webp)
{
    // RIFF, its size, "WEBP", then chunks: a four-letter type, the payload's size, the
    // payload, padded to an even length.
    const ByteReader r(webp);
    qint64 pos = 12;
    while (r.has(pos, 8)) {
        const qint64 size = r.u32le(pos + 4);
        if (!r.has(pos + 8, size))
            return orientationAsStored;
        if (r.view(pos, 4) == "EXIF")
            return exifOrientation(r.view(pos + 8, size));
        pos += 8 + size + (size & 1);
    }
    return orientationAsStored;
}

QSize orientedSize(QSize stored, int orientation)
{
    return orientation >= 5 && orientation <= 8 ? stored.transposed() : stored;
}

bool turnUpright(QImage &image, int orientation)
{
    if (orientation < 2 || orientation > 8)
        return true;
    // Mirroring first, in the picture's own memory, then a quarter turn clockwise where the
    // orientation needs one: 5 is a flip and a turn, 7 a mirror and a turn, 8 three turns.
    const bool mirror = orientation == 2 || orientation == 3 || orientation == 7;
    const bool flip = orientation == 3 || orientation == 4 || orientation == 5;
    if (mirror || flip)
        image = std::move(image).mirrored(mirror, flip);
    if (orientation >= 5) {
        const qreal angle = orientation == 8 ? 270 : 90;
        image = image.transformed(QTransform().rotate(angle));
    }
    return !image.isNull();
}

} // namespace tessik::decoding
