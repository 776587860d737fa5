// SPDX-License-Identifier: MIT
#pragma once

// The pixel pictures among the kinds Tessik reads, told by their content: what a file of one of
// them decodes to, and the pictures that vector pictures carry inside them (an SVG's embedded
// raster, an EMF+ image), which may never be vector pictures themselves.

#include "decodingsupport.h"
#include "picture.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace tessik::decoding {

// Decodes `bytes` when they are a picture of one of the pixel kinds: a bitmap (also an OS/2
// array and a bare DIB), PNG, GIF, HEIF, AVIF, JPEG XL, JPEG, WebP, TIFF, netpbm, XPM, XBM, TGA,
// an icon or cursor file. A photo with an orientation is turned as `options` say. Nothing when
// the bytes are none of these kinds.
std::optional<DecodeOutcome> decodeRasterContent(const QByteArray &bytes, const DecodeOptions &options);

// A pixel picture held inside another picture, decoded as a file of its own would be (turned
// the way up it is meant to be seen), with `name` (e.g. "embedded picture") in the message in
// place of a file's. A vector picture inside is refused, so a picture cannot nest another
// drawing. Never throws; too little memory is a failure like any other.
DecodedPicture decodeEmbeddedPicture(const QByteArray &bytes, const QString &name);

// The outcome as a decoded picture: the pixels in Format_ARGB32, or the failure about `path`.
DecodedPicture decodedFromOutcome(DecodeOutcome outcome, const QString &path);

} // namespace tessik::decoding
