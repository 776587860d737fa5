// SPDX-License-Identifier: MIT
#pragma once

// The box structure HEIF and AVIF files share (ISO base media file format): what their "ftyp"
// box says they are, and whether every top-level box fits in the file. Bounds-checked reads
// only; nothing is decoded here.

#include "result.h"

#include <QByteArrayView>
#include <QSize>
#include <QString>

#include <optional>

namespace tessik::decoding {

// The kinds of picture a file's "ftyp" box can name.
enum class HeifFamily {
    None, // no "ftyp" box first, or none of the brands below
    Heif, // HEIF: brands heic, heix, heim, heis, hevc, hevx, mif1, msf1
    Avif, // AVIF: brands avif, avis (AVIF files also name mif1, so these win)
};

// The family of the file whose first bytes are `bytes`, from the major and the compatible
// brands of the "ftyp" box it must start with.
HeifFamily heifFamilyOf(QByteArrayView bytes);

// Empty when every top-level box of the file lies inside it (a box of size 0 runs to the end);
// otherwise the reason, as a phrase: "the file is truncated (the box "mdat" claims 5000 bytes,
// 120 are left)". Decoders ask this first, so a file cut short is refused as truncated rather
// than with a library's vaguer message, or decoded into a part of a picture.
QString isobmffTruncation(QByteArrayView bytes);

// What the item properties of a HEIF or AVIF file ("meta", "iprp", "ipco") hold, read without
// a library: whether any picture in it is turned or mirrored ("irot", "imir"), and the reason
// the largest stored size ("ispe") is refused by the limits of decodingsupport.h, if it is.
struct HeifProperties
{
    bool transformed = false;
    qint64 largestPixels = 0; // of the stored sizes, the one of most pixels (at most 2^62)
    QSize largestSize; // that size, where its sides fit an int
    std::optional<Failure> sizeProblem; // none when every stored size is within the limits
};
HeifProperties heifProperties(QByteArrayView bytes);

// The orientation (1 to 8; 1 when absent or damaged) of a HEIF or AVIF Exif item: the offset of
// the TIFF header as four bytes, then the Exif block. A payload that starts with the block
// itself ("Exif\0\0", or a TIFF header) is read as it is.
int heifExifOrientation(QByteArrayView payload);

} // namespace tessik::decoding
