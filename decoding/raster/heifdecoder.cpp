// SPDX-License-Identifier: MIT
#include "heifdecoder.h"

#include "exiforientation.h"
#include "formatlibraries.h"
#include "isobmff.h"

#include <cstring>
#include <memory>

namespace tessik::decoding {

namespace {

// The reason for libheif's `error`, for a picture of width x height (0 before the size is known).
Failure failure(const heif_error &error, qint64 width = 0, qint64 height = 0)
{
    if (error.code == heif_error_Memory_allocation_error)
        return notEnoughMemoryToDecode("HEIF", width, height);
    const QString message = QString::fromUtf8(error.message);
    if (error.subcode == heif_suberror_End_of_data)
        return Failure::refused(QStringLiteral("the file is truncated (libheif: %1)").arg(message));
    if (error.code == heif_error_Unsupported_feature && error.subcode == heif_suberror_Unsupported_codec)
        return Failure::refused(
            QStringLiteral("it is a HEIF picture whose compression libheif has no decoder for (libheif: %1)")
                .arg(message));
    return Failure::refused(QStringLiteral("the HEIF data cannot be decoded (libheif: %1)").arg(message));
}

// Copies libheif's interleaved RGBA rows into `image` (ARGB32), undoing premultiplied alpha.
void copyRows(const uint8_t *pixels, int stride, bool premultiplied, QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        const uint8_t *from = pixels + qsizetype(y) * stride;
        auto *to = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x, from += 4) {
            const QRgb pixel = qRgba(from[0], from[1], from[2], from[3]);
            to[x] = premultiplied ? qUnpremultiply(pixel) : pixel;
        }
    }
}

// The orientation of the picture's first Exif block, 1 without one.
int exifOrientationOf(const HeifLibrary &lib, const heif_image_handle *handle)
{
    heif_item_id id = 0;
    if (lib.heif_image_handle_get_list_of_metadata_block_IDs(handle, "Exif", &id, 1) != 1)
        return orientationAsStored;
    QByteArray exif(qsizetype(lib.heif_image_handle_get_metadata_size(handle, id)), Qt::Uninitialized);
    if (lib.heif_image_handle_get_metadata(handle, id, exif.data()).code != heif_error_Ok)
        return orientationAsStored;
    return heifExifOrientation(exif);
}

} // namespace

DecodeOutcome decodeHeif(QByteArrayView bytes, bool applyTransformations)
{
    if (const QString truncation = isobmffTruncation(bytes); !truncation.isEmpty())
        return Failure::refused(truncation);
    const HeifProperties properties = heifProperties(bytes);
    if (properties.sizeProblem)
        return *properties.sizeProblem;
    const Result<const HeifLibrary *> library = heifLibrary();
    if (!library.ok())
        return library.failure();
    const HeifLibrary &lib = *library.value();

    const std::unique_ptr<heif_context, decltype(lib.heif_context_free)> context(lib.heif_context_alloc(),
                                                                                 lib.heif_context_free);
    if (!context)
        return notEnoughMemoryToDecode("HEIF");
    // libheif's own limit, a side of at most this many pixels, guards what it reads of a grid
    // before our check below sees the picture's size.
    lib.heif_context_set_maximum_image_size_limit(context.get(), int(maxPictureSide));
    heif_error error
        = lib.heif_context_read_from_memory_without_copy(context.get(), bytes.data(), size_t(bytes.size()), nullptr);
    if (error.code != heif_error_Ok)
        return failure(error);

    heif_image_handle *primary = nullptr;
    error = lib.heif_context_get_primary_image_handle(context.get(), &primary);
    const std::unique_ptr<heif_image_handle, decltype(lib.heif_image_handle_release)> handle(
        primary, lib.heif_image_handle_release);
    if (error.code != heif_error_Ok)
        return failure(error);

    // As shown (turned and cropped) and as stored: both must be within the limits.
    const qint64 storedWidth = lib.heif_image_handle_get_ispe_width(handle.get());
    const qint64 storedHeight = lib.heif_image_handle_get_ispe_height(handle.get());
    const qint64 width = applyTransformations ? lib.heif_image_handle_get_width(handle.get()) : storedWidth;
    const qint64 height = applyTransformations ? lib.heif_image_handle_get_height(handle.get()) : storedHeight;
    if (std::optional<Failure> problem = pictureSizeProblem(storedWidth, storedHeight))
        return std::move(*problem);
    Result<QImage> allocated = allocatePicture(width, height);
    if (!allocated.ok())
        return allocated.failure();
    QImage image = std::move(allocated).value();
    // libheif's planes: the decoded picture's (three planes at most, full chroma, and alpha,
    // of one or two bytes a sample) and its RGBA copy (4 bytes a pixel).
    const qint64 sampleBytes = lib.heif_image_handle_get_luma_bits_per_pixel(handle.get()) > 8 ? 2 : 1;
    const qint64 planes = lib.heif_image_handle_has_alpha_channel(handle.get()) != 0 ? 4 : 3;
    const qint64 libraryNeed = storedWidth * storedHeight * (sampleBytes * planes + 4);
    if (!memoryAvailable(libraryNeed))
        return notEnoughMemoryToDecode("HEIF", width, height);

    const std::unique_ptr<heif_decoding_options, decltype(lib.heif_decoding_options_free)> options(
        lib.heif_decoding_options_alloc(), lib.heif_decoding_options_free);
    if (!options)
        return notEnoughMemoryToDecode("HEIF", width, height);
    options->ignore_transformations = applyTransformations ? 0 : 1;
    options->convert_hdr_to_8bit = 1;
    heif_image *decodedImage = nullptr;
    error = lib.heif_decode_image(handle.get(), &decodedImage, heif_colorspace_RGB, heif_chroma_interleaved_RGBA,
                                  options.get());
    const std::unique_ptr<heif_image, decltype(lib.heif_image_release)> decoded(decodedImage, lib.heif_image_release);
    if (error.code != heif_error_Ok) {
        // libheif reports some allocations that failed as other faults ("Unsupported color
        // conversion"); where twice what it needs cannot be had now, memory is what it lacked.
        if (!memoryAvailable(2 * libraryNeed))
            return notEnoughMemoryToDecode("HEIF", width, height);
        return failure(error, width, height);
    }

    const qint64 decodedWidth = lib.heif_image_get_width(decoded.get(), heif_channel_interleaved);
    const qint64 decodedHeight = lib.heif_image_get_height(decoded.get(), heif_channel_interleaved);
    int stride = 0;
    const uint8_t *pixels = lib.heif_image_get_plane_readonly(decoded.get(), heif_channel_interleaved, &stride);
    if (pixels == nullptr || stride < decodedWidth * 4)
        return Failure::refused(QStringLiteral("the HEIF data cannot be decoded (libheif gave no RGBA pixels)"));
    if (decodedWidth != width || decodedHeight != height) {
        // A picture whose properties disagree with its coded size: take the size decoded.
        image = QImage();
        Result<QImage> resized = allocatePicture(decodedWidth, decodedHeight);
        if (!resized.ok())
            return resized.failure();
        image = std::move(resized).value();
    }
    copyRows(pixels, stride, lib.heif_image_handle_is_premultiplied_alpha(handle.get()) != 0, image);
    const int orientation = applyTransformations && !properties.transformed ? exifOrientationOf(lib, handle.get()) : 1;
    return StoredPicture { image, orientation };
}

} // namespace tessik::decoding
