// SPDX-License-Identifier: MIT
#pragma once

// The first half of decoding a bitmap: reading its info header and working out, before any
// pixel is touched, how its pixels are coded, its size, colour masks and palette, and where
// the pixels start. Shared by the parts of the bitmap decoder (bitmapdecoder.h); not for use
// elsewhere.

#include "bytereader.h"
#include "decodingsupport.h"
#include "dibformat.h"

#include <QImage>
#include <QRgb>
#include <QString>

#include <array>

namespace tessik::decoding::bitmap {

// The compression field's values.
inline constexpr quint32 compressionRgb = 0;
inline constexpr quint32 compressionRle8 = 1;
inline constexpr quint32 compressionRle4 = 2;
inline constexpr quint32 compressionBitfields = 3; // OS/2 2.x: Huffman 1D
inline constexpr quint32 compressionJpeg = 4; // OS/2 2.x: RLE24
inline constexpr quint32 compressionPng = 5;
inline constexpr quint32 compressionAlphaBitfields = 6;
inline constexpr quint32 compressionCmyk = 11;
inline constexpr quint32 compressionCmykRle8 = 12;
inline constexpr quint32 compressionCmykRle4 = 13;

inline constexpr QRgb opaqueBlack = 0xFF000000u;

// The reason given for a file that ends inside a header.
QString truncatedHeader();

// The fields of an info header that decoding needs, whichever of the header sizes it has.
struct InfoHeader
{
    quint32 size = 0;
    bool core = false; // OS/2 1.x (12 bytes): 16-bit sizes, 3-byte palette entries
    bool os2 = false; // OS/2 1.x or 2.x: compression 3 and 4 mean Huffman 1D and RLE24
    qint64 width = 0;
    qint64 height = 0; // as stored: negative for top-down rows
    quint32 planes = 0;
    quint32 bitCount = 0;
    quint32 compression = compressionRgb;
    quint32 imageSize = 0;
    quint32 colorsUsed = 0;
    std::array<quint32, 4> masks {}; // red, green, blue, alpha, as far as the header holds them
    int headerMaskCount = 0; // 0, 3 or 4
};

// Reads the info header at `pos`. Empty on success, otherwise the reason (a truncated or
// unknown header). Fields a shorter OS/2 2.x header stops before are 0.
QString readInfoHeader(const ByteReader &src, qint64 pos, InfoHeader &h);

// True for the bit counts a bitmap may have: 1, 2, 4, 8, 16, 24, 32, 64.
bool isKnownBitCount(quint32 bitCount);

enum class Coding { Plain, Rle4, Rle8, Rle24, EmbeddedJpeg, EmbeddedPng };

// Everything layOut works out before touching the pixels.
struct Layout
{
    Coding coding = Coding::Plain;
    qint64 width = 0;
    qint64 height = 0;
    bool topDown = false;
    int bitCount = 0;
    std::array<quint32, 4> masks {};
    std::array<QRgb, 256> palette {};
    // An alpha channel that is 0 in every pixel is dropped (the picture is opaque): for 32-bit
    // pixels whose alpha only a longer header names, and for icons (which then use their mask).
    bool dropsEmptyAlpha = false;
    qint64 pixelPos = 0;
    qint64 embeddedSize = 0; // for EmbeddedJpeg/EmbeddedPng: bytes from pixelPos
};

// Works out the coding, size, masks, palette and where the pixels start, for the info header
// at `infoPos`. `pixelOffset` is the file header's offset of the pixels, or -1 when they
// follow the palette. Empty on success, otherwise the reason the bitmap is refused. Sizes of
// plain and run-length bitmaps are checked against the limits here.
QString layOut(const ByteReader &src, qint64 infoPos, qint64 pixelOffset, DibLayout dibLayout, Layout &out);

// Row y of a decoded picture, counted from the top.
inline QRgb *rowOf(QImage &image, qint64 y)
{
    return reinterpret_cast<QRgb *>(image.scanLine(int(y)));
}

} // namespace tessik::decoding::bitmap
