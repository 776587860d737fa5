// SPDX-License-Identifier: MIT
#pragma once

// Photos tagged with an Exif orientation, made by the tests: a picture of four coloured
// quarters written by Qt's writers, with the tag put in as a camera puts it.

#include <QByteArray>
#include <QColor>
#include <QImage>

namespace tessik::test {

// The colours of the four quarters of the stored picture.
enum Corner { TopLeft, TopRight, BottomLeft, BottomRight };
QColor cornerColour(Corner corner);

// A picture of `width` x `height` pixels (even sides, multiples of 16 for JPEG) whose quarters
// have the four corner colours.
QImage quarteredPicture(int width, int height);

// An Exif block holding only the orientation tag, in the byte order "II" or "MM" (without the
// "Exif\0\0" header JPEG puts in front).
QByteArray exifOrientationBlock(int orientation, bool littleEndian = false);

// Expects the pixels a little inside each corner of `image` to be the stored corners that
// belong there once a picture of `orientation` is the right way up (a test failure for each
// that is not).
void expectCornersShown(const QImage &image, int orientation);

// A JPEG of `picture` with an APP1 Exif segment tagging it with `orientation`.
QByteArray jpegWithOrientation(const QImage &picture, int orientation);

// A PNG of `picture` with an eXIf chunk tagging it with `orientation`.
QByteArray pngWithOrientation(const QImage &picture, int orientation);

// A lossless WebP of `picture` in the extended layout, with an EXIF chunk tagging it.
QByteArray webpWithOrientation(const QImage &picture, int orientation);

} // namespace tessik::test
