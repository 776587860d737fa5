// SPDX-License-Identifier: MIT
#include "picturedecoder.h"

#include "decodingsupport.h"
#include "emf/emfplayer.h"
#include "filereading.h"
#include "raster/avifdecoder.h"
#include "raster/heifdecoder.h"
#include "raster/isobmff.h"
#include "raster/jxldecoder.h"
#include "raster/tgadecoder.h"
#include "rasterpicture.h"
#include "svg/svgpicture.h"
#include "wmf/wmfpicture.h"

#include <QFile>

#include <new>

namespace tessik::decoding {

namespace {

// A vector picture (a metafile, an SVG) read and checked by `read`; it is drawn later, at the
// size the page needs.
template<typename Vector> DecodedPicture takeVector(Result<std::shared_ptr<const Vector>> read, const QString &path)
{
    if (!read.ok())
        return read.failure().about(QStringLiteral("read"), path);
    return Picture { QImage(), std::move(read).value() };
}

DecodedPicture decodeContent(const QByteArray &bytes, const QString &path, const DecodeOptions &options)
{
    // Metafiles are told first: their headers share no first bytes with the pixel kinds'.
    if (looksLikeWmf(bytes))
        return takeVector(readWmf(bytes), path);
    if (looksLikeEmf(bytes))
        return takeVector(readEmf(bytes), path);
    if (std::optional<DecodeOutcome> outcome = decodeRasterContent(bytes, options))
        return decodedFromOutcome(std::move(*outcome), path);
    if (looksLikeSvg(bytes))
        return takeVector(readSvg(bytes), path);
    const auto fail = [&path](const QString &reason) -> DecodedPicture {
        return Failure::refused(reason).about(QStringLiteral("read"), path);
    };
    if (bytes.startsWith("\x52\xCC"))
        return fail(
            QStringLiteral("it is a Utah RLE picture, not a run-length bitmap, and not a picture Tessik can read"));
    if (path.endsWith(QLatin1String(".tga"), Qt::CaseInsensitive))
        return fail(QStringLiteral("it is named as a TGA picture, but %1").arg(tgaHeaderProblem(bytes)));
    if (path.endsWith(QLatin1String(".wmf"), Qt::CaseInsensitive))
        return fail(
            QStringLiteral("it is not a Windows metafile (it has neither a placeable header nor a metafile header)"));
    return fail(QStringLiteral("it is not a picture Tessik can read (not a bitmap, Windows or "
                               "enhanced metafile, icon, cursor, PNG, JPEG, GIF, WebP, TIFF, HEIF, AVIF, JPEG XL, TGA, "
                               "netpbm, XPM, XBM or SVG file)"));
}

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
        return Failure::noMemory(QStringLiteral("there is not enough memory to read it"));
    }
}

FileBytes readPictureDescriptor(int fd)
{
    try {
        return readWholeDescriptor(fd, maxPictureFileBytes, pictureTooLarge());
    } catch (const std::bad_alloc &) {
        return Failure::noMemory(QStringLiteral("there is not enough memory to read it"));
    }
}

DecodedPicture decodePicture(const QString &path, const DecodeOptions &options)
{
    const FileBytes file = readPictureFile(path);
    if (!file.ok())
        return file.failure().about(QStringLiteral("read"), path);
    return decodePictureBytes(file.value(), path, options);
}

DecodedPicture decodePictureBytes(const QByteArray &bytes, const QString &path, const DecodeOptions &options)
{
    const QString read = QStringLiteral("read");
    if (bytes.isEmpty())
        return Failure::refused(QStringLiteral("the file is empty")).about(read, path);

    // The decoders check sizes and take the picture's memory before decoding, and say so when
    // it is not there; what a library allocates on the way can still fail, and must end this
    // picture, not the program.
    try {
        return decodeContent(bytes, path, options);
    } catch (const std::bad_alloc &) {
        return notEnoughMemoryForPicture().about(read, path);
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

} // namespace tessik::decoding
