// SPDX-License-Identifier: MIT
#include "picturedecoder.h"

#include "bitmap/bitmapdecoder.h"
#include "bitmap/icondecoder.h"
#include "decodingsupport.h"
#include "emf/emfplayer.h"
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
#include "svg/svgpicture.h"
#include "wmf/wmfpicture.h"

#include <QFile>

#include <new>

namespace tessik::platform {

namespace {

// An OS/2 bitmap array: "BA", then at byte 14 the first element's own type.
bool isBitmapArray(const QByteArray &d)
{
    if (!d.startsWith("BA") || d.size() < 16)
        return false;
    const QByteArray inner = d.mid(14, 2);
    return inner == "BM" || inner == "CI" || inner == "CP" || inner == "IC" || inner == "PT" || inner == "BA";
}

// A vector picture (a metafile, an SVG) read and checked by `read`; it is drawn later, at the
// size the page needs.
template<typename ReadResult> DecodeOutcome takeVector(ReadResult read, std::shared_ptr<const VectorPicture> &vector)
{
    if (!read.ok())
        return DecodeOutcome::failure(read.reason);
    vector = std::move(read.picture);
    return DecodeOutcome::success(QImage());
}

// A photo turned the way up its orientation says, unless the caller keeps the stored pixels.
DecodeOutcome upright(DecodeOutcome outcome, const DecodeOptions &options)
{
    if (!outcome.ok() || !options.autoRotate || outcome.orientation == orientationAsStored)
        return outcome;
    const QSize stored = outcome.image.size();
    if (!turnUpright(outcome.image, outcome.orientation)) {
        return DecodeOutcome::failure(
            QStringLiteral("there is not enough memory to turn the picture (%1 x %2 pixels) the right way up")
                .arg(stored.width())
                .arg(stored.height()));
    }
    outcome.orientation = orientationAsStored;
    return outcome;
}

DecodeOutcome decodeContent(const QByteArray &bytes, bool namedAsMetafile, bool namedAsTga,
                            const DecodeOptions &options, std::shared_ptr<const VectorPicture> &vector)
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
    if (looksLikeWmf(bytes))
        return takeVector(readWmf(bytes), vector);
    if (looksLikeEmf(bytes))
        return takeVector(readEmf(bytes), vector);
    // An uncompressed TGA without an ID starts as a cursor file listing no images would.
    if (looksLikeTga(bytes))
        return decodeTga(bytes);
    if (looksLikeIconFile(bytes))
        return decodeIconFile(bytes);
    if (looksLikeDib(bytes))
        return decodeDib(bytes, DibLayout::Standalone);
    if (looksLikeSvg(bytes))
        return takeVector(readSvg(bytes), vector);
    if (bytes.startsWith("\x52\xCC"))
        return DecodeOutcome::failure(
            QStringLiteral("it is a Utah RLE picture, not a run-length bitmap, and not a picture Tessik can read"));
    if (namedAsTga)
        return DecodeOutcome::failure(
            QStringLiteral("it is named as a TGA picture, but %1").arg(tgaHeaderProblem(bytes)));
    if (namedAsMetafile)
        return DecodeOutcome::failure(
            QStringLiteral("it is not a Windows metafile (it has neither a placeable header nor a metafile header)"));
    return DecodeOutcome::failure(
        QStringLiteral("it is not a picture Tessik can read (not a bitmap, Windows or "
                       "enhanced metafile, icon, cursor, PNG, JPEG, GIF, WebP, TIFF, HEIF, AVIF, JPEG XL, TGA, "
                       "netpbm, XPM, XBM or SVG file)"));
}

} // namespace

namespace {

QString pictureTooLarge()
{
    return QStringLiteral("the file is larger than %1 MiB, more than Tessik reads")
        .arg(maxPictureFileBytes / (1024 * 1024));
}

} // namespace

FileBytes readPictureFile(const QString &path)
{
    // Reading a file of up to maxPictureFileBytes may itself be more than the memory left.
    try {
        return readWholeFile(path, maxPictureFileBytes, pictureTooLarge());
    } catch (const std::bad_alloc &) {
        return FileBytes { QByteArray(), QStringLiteral("there is not enough memory to read it") };
    }
}

FileBytes readPictureDescriptor(int fd)
{
    try {
        return readWholeDescriptor(fd, maxPictureFileBytes, pictureTooLarge());
    } catch (const std::bad_alloc &) {
        return FileBytes { QByteArray(), QStringLiteral("there is not enough memory to read it") };
    }
}

DecodedPicture decodePicture(const QString &path, const DecodeOptions &options)
{
    const FileBytes file = readPictureFile(path);
    if (!file.ok())
        return DecodedPicture { QImage(), fileError(QStringLiteral("read"), path, file.reason), nullptr };
    return decodePictureBytes(file.bytes, path, options);
}

DecodedPicture decodePictureBytes(const QByteArray &bytes, const QString &path, const DecodeOptions &options)
{
    const auto fail = [&path](const QString &reason) {
        return DecodedPicture { QImage(), fileError(QStringLiteral("read"), path, reason), nullptr };
    };
    if (bytes.isEmpty())
        return fail(QStringLiteral("the file is empty"));

    // The decoders check sizes and take the picture's memory before decoding, and say so when
    // it is not there; what a library allocates on the way can still fail, and must end this
    // picture, not the program.
    try {
        std::shared_ptr<const VectorPicture> vector;
        const bool namedAsMetafile = path.endsWith(QLatin1String(".wmf"), Qt::CaseInsensitive);
        const bool namedAsTga = path.endsWith(QLatin1String(".tga"), Qt::CaseInsensitive);
        DecodeOutcome outcome = decodeContent(bytes, namedAsMetafile, namedAsTga, options, vector);
        if (vector)
            return DecodedPicture { QImage(), QString(), std::move(vector) };
        if (!outcome.ok())
            return fail(outcome.reason);
        if (!toArgb32(outcome.image))
            return fail(QStringLiteral("there is not enough memory to decode the picture"));
        return DecodedPicture { outcome.image, QString(), std::move(vector) };
    } catch (const std::bad_alloc &) {
        return fail(QStringLiteral("there is not enough memory to decode the picture"));
    }
}

LibraryPictureNeed libraryPictureNeed(QByteArrayView head)
{
    // As the readers estimate it before they decode (heifdecoder.cpp, avifdecoder.cpp,
    // jxldecoder.cpp): at most 12, 8 and 8 bytes a pixel.
    LibraryPictureNeed need;
    qint64 bytesPerPixel = 8;
    switch (heifFamilyOf(head)) {
    case HeifFamily::Heif:
        bytesPerPixel = 12;
        [[fallthrough]];
    case HeifFamily::Avif:
        need.size = heifProperties(head).largestSize;
        break;
    case HeifFamily::None:
        if (looksLikeJxl(head))
            need.size = jxlStoredSize(head);
        break;
    }
    if (need.size.isValid())
        need.libraryBytes = qint64(need.size.width()) * need.size.height() * bytesPerPixel;
    return need;
}

bool needsGuiApplication(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(64 * 1024);
    return looksLikeWmf(head) || looksLikeEmf(head) || looksLikeSvg(head);
}

} // namespace tessik::platform
