// SPDX-License-Identifier: MIT
#pragma once

// The orientation a photo is tagged with (the Exif and TIFF tag 274): which way up the stored
// pixels are meant to be shown. Cameras and phones store the sensor's rows as they come and
// tag the picture "turn 90 degrees" instead of turning the pixels. JPEG (an APP1 "Exif"
// segment), TIFF (the tag in its first directory), WebP (an "EXIF" chunk) and PNG (an "eXIf"
// chunk) carry it; bitmaps, icons, GIF and metafiles do not.
//
// The tag's values, by where the stored picture's first row and first column belong:
//   1 top, left (as stored)       2 top, right (mirrored)     3 bottom, right (turned 180)
//   4 bottom, left (flipped)      5 left, top (transposed)    6 right, top (turned 90 clockwise)
//   7 right, bottom (transverse)  8 left, bottom (turned 90 counter-clockwise)
//
// Every read is bounds-checked: a damaged or missing tag reads as 1, as stored.

#include <QByteArrayView>
#include <QImage>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace tessik::decoding {

inline constexpr int orientationAsStored = 1;

// The first value of the SHORT or LONG field `tag` in the first directory of the TIFF
// structure `tiff` (a TIFF file, or the body of an Exif block: "II*\0" or "MM\0*", then the
// directory's offset); nothing when the structure is damaged or the field is not there.
std::optional<quint32> firstDirectoryValue(QByteArrayView tiff, quint16 tag);

// The orientation in the TIFF structure `tiff`; 1 when absent or not one of 1 to 8.
int tiffOrientation(QByteArrayView tiff);

// The orientation in an Exif block as JPEG, WebP and PNG store it: the TIFF structure, after
// the "Exif\0\0" header that JPEG has (and some WebP and PNG writers copy).
int exifOrientation(QByteArrayView exif);

// The orientation of a WebP file, from its "EXIF" chunk.
int webpOrientation(QByteArrayView webp);

// The size of a picture of `stored` pixels once shown the right way up.
QSize orientedSize(QSize stored, int orientation);

// Turns `image` the way `orientation` says it is meant to be seen. False, with `image` null,
// when the memory for the turned copy is not there (mirroring and flipping need none).
bool turnUpright(QImage &image, int orientation);

} // namespace tessik::decoding
