// SPDX-License-Identifier: MIT
#include "rasterpicture.h"

#include "bitmap/bitmapdecoder.h"
#include "bitmap/icondecoder.h"
#include "exiforientation.h"
#include "filereading.h"
#include "raster/avifdecoder.h"
#include "raster/gifdecoder.h"
#include "raster/heifdecoder.h"
#include "raster/isobmff.h"
#include "raster/jxldecoder.h"
#include "raster/pngdecoder.h"
#include "raster/qtimagereader.h"
#include "raster/tgadecoder.h"

#include <new>

namespace tessik::decoding {

namespace {

// An OS/2 bitmap array: "BA", then at byte 14 the first element's own type.
bool isBitmapArray(const QByteArray &d)
{
    if (!d.startsWith("BA") || d.size() < 16)
        return false;
    const QByteArray inner = d.mid(14, 2);
    return inner == "BM" || inner == "CI" || inner == "CP" || inner == "IC" || inner == "PT" || inner == "BA";
}

// A photo turned the way up its orientation says, unless the caller keeps the stored pixels.
DecodeOutcome upright(DecodeOutcome outcome, const DecodeOptions &options)
{
    if (!outcome.ok() || !options.autoRotate || outcome.value().orientation == orientationAsStored)
        return outcome;
    StoredPicture &picture = outcome.value();
    const QSize stored = picture.image.size();
    if (!turnUpright(picture.image, picture.orientation)) {
        return Failure::noMemory(
            QStringLiteral("there is not enough memory to turn the picture (%1 x %2 pixels) the right way up")
                .arg(stored.width())
                .arg(stored.height()));
    }
    picture.orientation = orientationAsStored;
    return outcome;
}

} // namespace

std::optional<DecodeOutcome> decodeRasterContent(const QByteArray &bytes, const DecodeOptions &options)
{
    if (bytes.startsWith("BM") || isBitmapArray(bytes))
        return decodeBitmapFile(bytes);
    // Only the formats whose files carry an orientation are turned; a PNG or JPEG picture
    // stored in a bitmap or an icon is taken as it is.
    if (startsWithPngSignature(bytes))
        return upright(decodePng(bytes), options);
    if (looksLikeGif(bytes))
        return decodeGifFirstFrame(bytes);
    // libheif applies a HEIF file's turn itself (and gives the Exif orientation of a file
    // without one); AVIF and JPEG XL give theirs as an orientation, turned here like the others'.
    switch (heifFamilyOf(bytes)) {
    case HeifFamily::Heif:
        return upright(decodeHeif(bytes, options.autoRotate), options);
    case HeifFamily::Avif:
        return upright(decodeAvif(bytes), options);
    case HeifFamily::None:
        break;
    }
    if (looksLikeJxl(bytes))
        return upright(decodeJxl(bytes), options);
    if (const char *format = qtReaderFormatOf(bytes))
        return upright(decodeWithQtReader(bytes, format), options);
    // An uncompressed TGA without an ID starts as a cursor file listing no images would.
    if (looksLikeTga(bytes))
        return decodeTga(bytes);
    if (looksLikeIconFile(bytes))
        return decodeIconFile(bytes);
    if (looksLikeDib(bytes))
        return decodeDib(bytes, DibLayout::Standalone);
    return std::nullopt;
}

DecodedPicture decodedFromOutcome(DecodeOutcome outcome, const QString &path)
{
    const QString read = QStringLiteral("read");
    if (!outcome.ok())
        return outcome.failure().about(read, path);
    QImage &image = outcome.value().image;
    if (!toArgb32(image))
        return notEnoughMemoryForPicture().about(read, path);
    return Picture { std::move(image), nullptr };
}

DecodedPicture decodeEmbeddedPicture(const QByteArray &bytes, const QString &name)
{
    const QString read = QStringLiteral("read");
    try {
        std::optional<DecodeOutcome> outcome = decodeRasterContent(bytes, DecodeOptions {});
        if (!outcome)
            return Failure::refused(QStringLiteral("it is not a pixel picture Tessik can read")).about(read, name);
        return decodedFromOutcome(std::move(*outcome), name);
    } catch (const std::bad_alloc &) {
        return notEnoughMemoryForPicture().about(read, name);
    }
}

} // namespace tessik::decoding
