// SPDX-License-Identifier: MIT
#pragma once

// What the markers of a JPEG file say before Qt's reader decodes it: whether the file is cut
// short or holds too few bytes of scan data for the picture its frame declares, and which way up
// the picture is meant to be shown (its Exif orientation).
//
// libjpeg decodes a file whose scans end early, or are missing, into a picture grey where data
// is missing, and reports success: a few hundred bytes could declare 16384 x 16384 pixels and
// become a grey page of half a gigabyte. Two checks refuse that:
// - the end marker must follow the first scan (inside scan data 0xFF is always followed by 0
//   or a restart marker, so the end marker cannot be mistaken);
// - with Huffman coding, every 8 x 8 block of every component takes at least one bit (its
//   DC difference in a sequential or first DC scan is a code of one bit or more), so the bytes
//   from the first scan to the end marker must be at least the blocks / 8. A real picture's
//   scans are far longer: several bits a block even for a picture of one colour. Arithmetic
//   coding can code a block in far less than a bit and is not held to this.

#include <QByteArrayView>
#include <QString>

namespace tessik::decoding {

struct JpegOutline
{
    QString problem; // why the file is refused before decoding; empty when it may be decoded
    int orientation = 1; // the Exif orientation (exiforientation.h), 1 when there is none
};

// Walks the markers of the JPEG file `jpeg` (which starts with FF D8) to its first scan and
// beyond. Segments that cannot be told apart are left to the reader to refuse.
JpegOutline outlineJpeg(QByteArrayView jpeg);

} // namespace tessik::decoding
