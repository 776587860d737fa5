// SPDX-License-Identifier: MIT
#pragma once

// Pieces the picture decoders share: the size limits, the PNG signature, and the outcome type
// that carries either a picture or the reason it could not be made.

#include "result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QSize>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace tessik::decoding {

// The limits every decoder checks before it allocates a picture: no side of a decoded
// picture may exceed maxPictureSide pixels, and it may not have more than maxPicturePixels
// pixels in all (16384 x 16384). Picture files larger than maxPictureFileBytes are not read.
inline constexpr qint64 maxPictureSide = 32768;
inline constexpr qint64 maxPicturePixels = qint64(16384) * 16384;
inline constexpr qint64 maxPictureFileBytes = qint64(512) * 1024 * 1024;
// A vector picture's own size (SVG, metafiles) is taken as at most this many pixels on its
// longer side; it is scaled up for more.
inline constexpr int maxVectorNaturalSide = 4096;

// A vector picture's own size of `width` x `height` pixels in whole pixels: scaled down, keeping
// its shape, until its longer side is at most maxVectorNaturalSide, and at least 1 a side.
QSize boundedNaturalSize(double width, double height);

// The eight bytes every PNG file (also one stored in a bitmap or an icon) starts with.
inline constexpr QByteArrayView pngSignature("\x89PNG\r\n\x1a\n", 8);

inline bool startsWithPngSignature(QByteArrayView data)
{
    return data.startsWith(pngSignature);
}

// A picture's pixels as a reader decoded them.
struct StoredPicture
{
    QImage image; // Format_ARGB32 (not premultiplied), never null
    // The way up the picture is meant to be shown (its Exif orientation, 1 to 8, see
    // exiforientation.h), for the caller to apply: `image` holds the pixels as stored.
    int orientation = 1;
};

// A decoded picture, or why decoding failed (Failure: a phrase that completes
// "Cannot read <file>: ...", e.g. "the file is truncated (pixel data ends after 12 of 40 rows)",
// NoMemory where the memory was not there, Refused otherwise).
using DecodeOutcome = Result<StoredPicture>;

// Nothing when a picture of width x height pixels is within the limits above; otherwise why it
// is refused, naming the limit. Sides of 0 or less are refused too.
std::optional<Failure> pictureSizeProblem(qint64 width, qint64 height);

// Makes `image` Format_ARGB32 (not premultiplied), as decoded pictures are: opaque 32-bit
// pixels are that already and are relabelled, other formats converted. False, with `image`
// null, when the memory for a copy is not there.
bool toArgb32(QImage &image);

// Makes a width x height ARGB32 picture, or says why not: beyond the size limits (Refused), or
// "there is not enough memory to ..." (NoMemory). The pixels are not initialised.
Result<QImage> allocatePicture(qint64 width, qint64 height);

// Whether `bytes` of memory could be had now: mapped and given back at once, never touched. For
// the libraries that end the program when an allocation fails, asked before they decode.
bool memoryAvailable(qint64 bytes);

// Why a picture could not be decoded when the memory ran out on the way: "there is not enough
// memory to decode the picture".
Failure notEnoughMemoryForPicture();

// Why a picture of `kind` ("HEIF", "JPEG XL"...) could not be decoded for want of memory, with
// its size where it is known (a width above 0).
Failure notEnoughMemoryToDecode(const char *kind, qint64 width = 0, qint64 height = 0);

} // namespace tessik::decoding
