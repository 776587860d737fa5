// SPDX-License-Identifier: MIT
#pragma once

// Our own decoder for Windows and OS/2 bitmaps (BMP, DIB and run-length bitmaps), written so
// that every layout in use decodes the same way on every platform, and so that a damaged or
// hostile file is refused with a reason instead of being read past its end. Its parts:
// bitmaplayout (headers, masks, palette, where the pixels are), bitmappixels (uncompressed
// rows: indexed, 16/24/32 bits with masks, 64 bits) and bitmaprunlength (RLE4, RLE8, RLE24).
//
// What it reads: 1, 2, 4, 8, 16, 24, 32 and 64 bits a pixel; run-length compression with 4, 8
// (and OS/2's 24) bits a pixel, delta codes included; bottom-up and top-down rows; colour masks
// of any layout (BI_BITFIELDS, BI_ALPHABITFIELDS, masks inside V2..V5 headers), each channel
// widened to 8 bits by v * 255 / (2^n - 1), rounded; OS/2 1.x (12-byte) and 2.x (16..64-byte)
// headers; Windows 40/52/56/108/124-byte headers; palettes shorter or longer than the bit count
// allows; 64-bit pixels (linear light in 2.13 fixed point, converted to the nearest 8-bit sRGB
// value, alpha not premultiplied); JPEG and PNG pictures stored inside a bitmap (decoded with
// Qt's readers at their own size, whatever the bitmap header says); the first picture of an
// OS/2 bitmap array.
//
// Choices where files disagree with each other:
// - a palette index past the end of the palette gives opaque black;
// - pixels that run-length data skips over (delta codes, early end of line or of picture) are
//   opaque black; data that ends after the last row without its end mark is complete;
// - 32-bit pixels without masks are opaque (the fourth byte is ignored), except with a header
//   of 56 bytes or more that names an alpha mask; then, if that alpha is 0 in every pixel, the
//   picture is taken as opaque (the writer did not fill it in). An alpha mask given with the
//   bit-field compressions is always used, even when it makes every pixel transparent;
// - run-length rows may go on into the padding an uncompressed row would have (ImageMagick
//   writes them so); those pixels are dropped. Further than that is an error;
// - the file size and pixel data size fields are not used (writers often get them wrong): the
//   pixels themselves show whether the file is complete; only a stored JPEG or PNG is cut to
//   the pixel data size;
// - the resolution fields and ICC profiles are ignored: pixels are square and taken as sRGB.
//
// What it refuses, with a reason: OS/2 Huffman 1D compression, CMYK and other compressions,
// bit counts other than the above, other than one colour plane, a negative width, a top-down
// run-length bitmap, run-length data that runs past a row or the picture or ends before its
// last row, pixel data or a palette that ends early, a palette that claims more colours than
// the file holds, and pictures over the limits of decodingsupport.h. Sizes are checked against
// the file's length before pixels are allocated, so a small file claiming a huge uncompressed
// picture allocates nothing (a run-length one may allocate the picture it declares, within
// the limits).

#include "decodingsupport.h"
#include "dibformat.h"

#include <QByteArrayView>

namespace tessik::decoding {

// Decodes a whole bitmap file: the 14-byte "BM" file header, the info header, the colour
// masks and palette, and the pixels at the offset the file header gives. An offset inside the
// palette shortens the palette (OS/2 files with short palettes); one inside the header is
// taken to mean the pixels follow the palette. The file size field is not used. Also takes an
// OS/2 bitmap array ("BA") and decodes its first bitmap; one whose first picture is an icon or
// pointer is refused.
DecodeOutcome decodeBitmapFile(QByteArrayView file);

// Decodes a device-independent bitmap that starts at the first byte of `dib` and ends at its
// last byte (nothing is read outside it).
DecodeOutcome decodeDib(QByteArrayView dib, DibLayout layout = DibLayout::Standalone);

// True when `data` starts with an info header this decoder recognises (a known header size,
// one colour plane and a known bit count): how a .dib file without file header is told apart.
bool looksLikeDib(QByteArrayView data);

// The size and bit count a DIB header declares, without decoding the pixels (for choosing
// among an icon's images). `valid` is false when the header cannot be read.
struct DibSummary
{
    bool valid = false;
    qint64 width = 0;
    qint64 height = 0; // the picture's height: for IconImage half the height field
    int bitCount = 0;
};
DibSummary summariseDib(QByteArrayView dib, DibLayout layout);

} // namespace tessik::decoding
