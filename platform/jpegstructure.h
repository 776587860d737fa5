// SPDX-License-Identifier: MIT
#pragma once

// What the markers of a JPEG file say before Qt's reader decodes it: whether the file is cut
// short, and which way up the picture is meant to be shown (its Exif orientation).
//
// libjpeg decodes a file cut short into a picture grey below the cut and reports success, so
// the end marker must follow the first scan (inside scan data 0xFF is always followed by 0 or
// a restart marker, so the end marker cannot be mistaken).

#include <QByteArrayView>
#include <QString>

namespace tessik::platform {

struct JpegOutline
{
    QString problem; // why the file is refused before decoding; empty when it may be decoded
    int orientation = 1; // the Exif orientation (exiforientation.h), 1 when there is none
};

// Walks the markers of the JPEG file `jpeg` (which starts with FF D8) to its first scan and
// beyond. Segments that cannot be told apart are left to the reader to refuse.
JpegOutline outlineJpeg(QByteArrayView jpeg);

} // namespace tessik::platform
