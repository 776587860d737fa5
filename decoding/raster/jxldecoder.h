// SPDX-License-Identifier: MIT
#pragma once

// Our JPEG XL reader, on Debian's libjxl: bare codestreams (starting FF 0A) and the ISO box
// container ("JXL " signature box). Of an animation the first frame is read, as it is shown.
// - The picture's size comes from the codestream's header and is checked against the limits
//   of decodingsupport.h before any pixel is decoded; the picture's memory is taken then, and
//   libjxl writes its pixels straight into it in a child process (isolateddecode.h): libjxl
//   ends its process when an allocation or a thread of its own fails, which so ends only the
//   child and is told as a want of memory. Where the memory libjxl needs for its own work
//   (several floating-point planes) is plainly not there, no child is started.
// - A file that ends before its first frame does is refused as truncated.
// - Orientation: the codestream's own orientation field (the same eight values as the Exif
//   tag, which JPEG XL readers follow instead of any Exif block) is given as the outcome's
//   orientation, for the caller to apply; libjxl is asked to keep the pixels as stored.
// - Colours: 8 bits a channel, grey levels as grey RGB, alpha not premultiplied; lossy
//   pictures come out in sRGB.
// Refused, with a reason: truncated or damaged files, pictures over the limits, too little
// memory ("there is not enough memory to ..."). A file cut short is told by libjxl asking for
// more input, which it does silently; for a damaged file, libjxl 0.7 as Debian builds it prints
// the steps of its failure on standard error itself, which no function of its turns off.

#include "decodingsupport.h"

#include <QByteArrayView>

namespace tessik::decoding {

// Whether `bytes` start as a JPEG XL file: a bare codestream or the container's signature box.
bool looksLikeJxl(QByteArrayView bytes);

// The stored size of the JPEG XL picture in `bytes`, from its header alone; invalid when the
// header cannot be read.
QSize jxlStoredSize(QByteArrayView bytes);

// Decodes `bytes` holding a whole JPEG XL file.
DecodeOutcome decodeJxl(QByteArrayView bytes);

} // namespace tessik::decoding
