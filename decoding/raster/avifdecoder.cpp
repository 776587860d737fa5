// SPDX-License-Identifier: MIT
#include "avifdecoder.h"

#include "exiforientation.h"
#include "formatlibraries.h"
#include "isobmff.h"
#include "isolateddecode.h"

#include <QThread>

#include <algorithm>
#include <memory>

namespace tessik::decoding {

namespace {

Failure failure(const AvifLibrary &lib, avifResult result, const avifDecoder &decoder, qint64 width = 0,
                qint64 height = 0)
{
    const QString detail = decoder.diag.error[0] != '\0' ? QString::fromUtf8(decoder.diag.error)
                                                         : QString::fromUtf8(lib.avifResultToString(result));
    switch (result) {
    case AVIF_RESULT_OUT_OF_MEMORY:
        return notEnoughMemoryToDecode("AVIF", width, height);
    case AVIF_RESULT_TRUNCATED_DATA:
        return Failure::refused(QStringLiteral("the file is truncated (libavif: %1)").arg(detail));
    case AVIF_RESULT_NO_CODEC_AVAILABLE:
        return Failure::refused(QStringLiteral("it is an AVIF picture, and libavif has no AV1 decoder (on Debian it "
                                               "comes with libdav1d6 or libaom3)"));
    default:
        return Failure::refused(QStringLiteral("the AVIF data cannot be decoded (libavif: %1)").arg(detail));
    }
}

} // namespace

int orientationOfTransforms(int irotAngle, int imirMode)
{
    // Rows: quarter turns anticlockwise; columns: no mirror, top and bottom exchanged, left
    // and right exchanged (the turn comes first, as the properties are applied in that order).
    static constexpr int orientations[4][3] = {
        { 1, 4, 2 },
        { 8, 5, 7 },
        { 3, 2, 4 },
        { 6, 7, 5 },
    };
    const int turn = irotAngle >= 0 && irotAngle <= 3 ? irotAngle : 0;
    const int mirror = imirMode == 0 ? 1 : imirMode == 1 ? 2 : 0;
    return orientations[turn][mirror];
}

namespace {

using DecoderPointer = std::unique_ptr<avifDecoder, void (*)(avifDecoder *)>;

// A decoder of `bytes` with its header parsed; null, with the reason in `why`, when the header
// cannot be read.
DecoderPointer parsedDecoder(const AvifLibrary &lib, QByteArrayView bytes, std::optional<Failure> &why)
{
    DecoderPointer decoder(lib.avifDecoderCreate(), lib.avifDecoderDestroy);
    if (!decoder) {
        why = notEnoughMemoryToDecode("AVIF");
        return decoder;
    }
    decoder->maxThreads = std::clamp(QThread::idealThreadCount(), 1, 8);
    decoder->imageSizeLimit = uint32_t(maxPicturePixels);
    decoder->imageDimensionLimit = uint32_t(maxPictureSide);
    decoder->ignoreXMP = AVIF_TRUE;
    // Files of older writers miss properties the standard now asks for; their pictures are no
    // less readable.
    decoder->strictFlags = AVIF_STRICT_DISABLED;
    avifResult result = lib.avifDecoderSetIOMemory(decoder.get(), reinterpret_cast<const uint8_t *>(bytes.data()),
                                                   size_t(bytes.size()));
    if (result == AVIF_RESULT_OK)
        result = lib.avifDecoderParse(decoder.get());
    if (result != AVIF_RESULT_OK) {
        why = failure(lib, result, *decoder);
        decoder.reset();
    }
    return decoder;
}

// The decoding proper, in the child: the header is parsed again there (a decoder's threads do
// not cross a fork), and the RGB conversion writes into the shared picture.
void decodeInto(const AvifLibrary &lib, QByteArrayView bytes, qint64 libraryNeed, ChildDecoding &child)
{
    std::optional<Failure> why;
    const DecoderPointer decoder = parsedDecoder(lib, bytes, why);
    if (!decoder)
        return child.fail(*why);
    const qint64 width = child.width();
    const qint64 height = child.height();
    avifResult result = lib.avifDecoderNextImage(decoder.get());
    if (result != AVIF_RESULT_OK) {
        // The AV1 decoder's want of memory comes back as a failure to decode; where twice what
        // libavif needs cannot be had now, memory is what was lacking.
        if (!memoryAvailable(2 * libraryNeed))
            return child.fail(notEnoughMemoryToDecode("AVIF", width, height));
        return child.fail(failure(lib, result, *decoder, width, height));
    }
    avifImage &decoded = *decoder->image;
    if (qint64(decoded.width) != width || qint64(decoded.height) != height) {
        return child.fail(Failure::refused(QStringLiteral("the AVIF data cannot be decoded (its picture is %1 x %2 "
                                                          "pixels, its header says %3 x %4)")
                                               .arg(decoded.width)
                                               .arg(decoded.height)
                                               .arg(width)
                                               .arg(height)));
    }
    avifRGBImage rgb;
    lib.avifRGBImageSetDefaults(&rgb, &decoded);
    // ARGB32 as it lies in memory.
    rgb.format = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? AVIF_RGB_FORMAT_BGRA : AVIF_RGB_FORMAT_ARGB;
    rgb.depth = 8;
    rgb.alphaPremultiplied = AVIF_FALSE;
    rgb.pixels = child.pixels();
    rgb.rowBytes = uint32_t(child.bytesPerLine());
    result = lib.avifImageYUVToRGB(&decoded, &rgb);
    if (result != AVIF_RESULT_OK)
        return child.fail(failure(lib, result, *decoder, width, height));
    child.succeed();
}

} // namespace

DecodeOutcome decodeAvif(QByteArrayView bytes)
{
    if (const QString truncation = isobmffTruncation(bytes); !truncation.isEmpty())
        return Failure::refused(truncation);
    // libavif refuses pictures over its own limits (the same) with a message of its own.
    if (std::optional<Failure> problem = heifProperties(bytes).sizeProblem)
        return std::move(*problem);
    const Result<const AvifLibrary *> library = avifLibrary();
    if (!library.ok())
        return library.failure();
    const AvifLibrary &lib = *library.value();
    qint64 width = 0;
    qint64 height = 0;
    int orientation = 1;
    {
        std::optional<Failure> why;
        const DecoderPointer decoder = parsedDecoder(lib, bytes, why);
        if (!decoder)
            return std::move(*why);
        const avifImage &header = *decoder->image;
        width = header.width;
        height = header.height;
        const bool transformed = (header.transformFlags & (AVIF_TRANSFORM_IROT | AVIF_TRANSFORM_IMIR)) != 0;
        orientation = transformed
            ? orientationOfTransforms((header.transformFlags & AVIF_TRANSFORM_IROT) ? header.irot.angle : -1,
                                      (header.transformFlags & AVIF_TRANSFORM_IMIR) ? header.imir.mode : -1)
            : heifExifOrientation(QByteArrayView(header.exif.data, qsizetype(header.exif.size)));
    }
    if (std::optional<Failure> problem = pictureSizeProblem(width, height))
        return std::move(*problem);
    // The planes libavif allocates itself (the colour and alpha planes of a picture made of
    // tiles, at up to 16 bits a sample: 8 bytes a pixel); where those are plainly not there,
    // the child is not started.
    const qint64 libraryNeed = width * height * 8;
    return decodeKindInChild("AVIF", width, height, orientation, libraryNeed,
                             [&](ChildDecoding &child) { decodeInto(lib, bytes, libraryNeed, child); });
}

} // namespace tessik::decoding
