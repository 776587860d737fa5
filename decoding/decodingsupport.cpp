// SPDX-License-Identifier: MIT
#include "decodingsupport.h"

#include "largebuffer.h"

#include <algorithm>
#include <cmath>

#include <sys/mman.h>

namespace tessik::decoding {

// Checks, makes and converts pictures for the decoders within shared limits, reporting trouble as
// a Failure, a null image or false. allocatePicture runs the size check first, so its narrowing to
// int and the QImage allocation only see sides from 1 to maxPictureSide. Nothing is remembered
// between calls.
std::optional<Failure> pictureSizeProblem(qint64 width, qint64 height)
{
    if (width <= 0 || height <= 0)
        return Failure::refused(QStringLiteral("the picture has no pixels (it is %1 x %2)").arg(width).arg(height));
    // The sides are tested before the product is formed, so it cannot overflow. 32768 x 8192 is
    // exactly maxPicturePixels and passes; 32768 x 8193 is refused.
    if (width > maxPictureSide || height > maxPictureSide || width * height > maxPicturePixels) {
        return Failure::refused(QStringLiteral("the picture is %1 x %2 pixels, more than Tessik reads (at most "
                                               "%3 pixels a side and %4 pixels in all)")
                                    .arg(width)
                                    .arg(height)
                                    .arg(maxPictureSide)
                                    .arg(maxPicturePixels));
    }
    return std::nullopt;
}

QSize boundedNaturalSize(double width, double height)
{
    const double longer = std::max(width, height);
    if (longer > maxVectorNaturalSide) {
        width = width / longer * maxVectorNaturalSide; // divided first: 1e308 * 4096 is infinite
        height = height / longer * maxVectorNaturalSide;
    }
    // Raising to 1 matters for thin pictures: 40960 x 4 is scaled to 4096 x 0.4, whose height
    // would round to 0.
    return QSize(std::max(1, int(std::lround(width))), std::max(1, int(std::lround(height))));
}

bool toArgb32(QImage &image)
{
    if (image.format() == QImage::Format_RGB32) {
        // Fails, leaving the format, only when the copy it makes of shared pixels fails.
        if (!image.reinterpretAsFormat(QImage::Format_ARGB32))
            image = QImage();
    } else if (image.format() != QImage::Format_ARGB32) {
        image = image.convertToFormat(QImage::Format_ARGB32);
    }
    // A failed conversion also gives a null image, so this one test covers both branches.
    return !image.isNull();
}

Result<QImage> allocatePicture(qint64 width, qint64 height)
{
    if (std::optional<Failure> problem = pictureSizeProblem(width, height))
        return std::move(*problem);
    QImage image(int(width), int(height), QImage::Format_ARGB32);
    if (image.isNull())
        return Failure::noMemory(
            QStringLiteral("there is not enough memory to decode a picture of %1 x %2 pixels").arg(width).arg(height));
    adviseLargeBuffer(image.bits(), static_cast<size_t>(image.sizeInBytes()));
    return image;
}

bool memoryAvailable(qint64 bytes)
{
    // mmap rejects a length of 0, which would read as a lack of memory, and a negative count would
    // become a huge size_t.
    if (bytes <= 0)
        return true;
    void *p = mmap(nullptr, size_t(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return false;
    // Nothing stays reserved for the caller, so a later allocation can still fail.
    munmap(p, size_t(bytes));
    return true;
}

Failure notEnoughMemoryForPicture()
{
    return Failure::noMemory(QStringLiteral("there is not enough memory to decode the picture"));
}

Failure notEnoughMemoryToDecode(const char *kind, qint64 width, qint64 height)
{
    const QString reason
        = QStringLiteral("there is not enough memory to decode the %1 picture").arg(QLatin1String(kind));
    return Failure::noMemory(width > 0 ? reason + QStringLiteral(" (%1 x %2 pixels)").arg(width).arg(height) : reason);
}

} // namespace tessik::decoding
