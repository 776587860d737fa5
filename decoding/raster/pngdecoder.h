// SPDX-License-Identifier: MIT
#pragma once

// Our PNG reader, on libpng: used for PNG files and for the PNG pictures stored inside bitmaps
// and icons. It reads straight into the decoded picture (8 bits a channel whatever the file
// holds, so a 16-bit picture costs no more than an 8-bit one), and checks what it can before
// it allocates anything.
//
// Before decoding: every chunk up to IEND must fit in the file (libpng would allocate what a
// chunk claims before reading it); the size in the header must be within the limits of
// decodingsupport.h; and the compressed image data must be long enough to hold the pixels the
// header claims (deflate packs at most 1032 bytes into one), so a few hundred bytes claiming
// a huge picture allocate nothing. Text, ICC profile, palette-suggestion and Exif chunks are
// skipped by libpng; of an eXIf chunk the orientation is taken (exiforientation.h) and given
// in the outcome, for the caller to apply.
//
// Pixels: palettes, grey levels and transparency keys are expanded to ARGB32 (not
// premultiplied); 16-bit channels are scaled to 8 bits, rounded (v * 255 / 65535); no gamma
// or colour profile is applied; interlaced pictures are read whole; of an animated PNG, the
// default picture (the first frame) is read.
//
// Refused, with a reason: a file that ends before its pixels do ("the file is truncated"),
// pictures over the limits, too little memory ("there is not enough memory to ..."), and any
// error libpng reports, whose message is given ("the PNG data cannot be decoded (libpng: ...)").
// Nothing is printed: libpng's warnings are dropped, its errors become the reason.

#include "decodingsupport.h"

#include <QByteArrayView>

namespace tessik::decoding {

// Decodes `bytes` holding a whole PNG file.
DecodeOutcome decodePng(QByteArrayView bytes);

// What the header of PNG data says of its picture, without decoding it: the size, and the bits
// a pixel (the bit depth times the channels of its colour type). `valid` is false when the data
// is too short to hold a header.
struct PngSummary
{
    bool valid = false;
    quint32 width = 0;
    quint32 height = 0;
    int bitsPerPixel = 0;
};
PngSummary summarisePng(QByteArrayView png);

} // namespace tessik::decoding
