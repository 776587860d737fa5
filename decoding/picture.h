// SPDX-License-Identifier: MIT
#pragma once

// What decoding gives: a picture's pixels, or a vector picture drawn at the size the page needs.
// The bottom of the decoding library: every reader and the facade that tells a file's kind
// (picturedecoder.h) return these.

#include "drawreport.h"
#include "result.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <memory>

class QPainter;

namespace tessik::decoding {

// A picture drawn from vector records (a Windows or enhanced metafile, an SVG document) that can
// be drawn again at any size, so a scaled picture stays sharp instead of being stretched from
// pixels.
class VectorPicture
{
public:
    virtual ~VectorPicture() = default;

    // The size the picture is meant to be shown at, in pixels at 96 dots per inch.
    virtual QSize naturalSize() const = 0;

    // Draws the picture stretched over the rectangle (0, 0, size) of the painter's device, on
    // whatever is there already (the caller fills the background). The device should be a
    // QImage. Cannot fail; a hostile picture stops drawing early rather than running on, and
    // the report says what was left out. With `stop`, drawing ends soon after it is set.
    virtual DrawReport draw(QPainter &painter, QSize size, const DrawStop *stop = nullptr) const = 0;
};

// A picture file decoded at its natural size: its pixels, or the vector picture itself.
struct Picture
{
    QImage image; // Format_ARGB32 (not premultiplied); null for a vector picture
    // For a Windows or enhanced metafile or an SVG picture: the picture itself, drawn at the size the page
    // needs (`image` stays null). Null for every other kind of picture.
    std::shared_ptr<const VectorPicture> vector;

    // The picture's natural size: the image's, or the vector picture's own.
    QSize size() const { return vector ? vector->naturalSize() : image.size(); }
};

// A decoded picture, or why it could not be decoded: a failure about the file, whose message()
// reads `Cannot read "<path>": <reason>.`
using DecodedPicture = Result<Picture>;

// How pictures are decoded, where a caller may choose.
struct DecodeOptions
{
    // A photo tagged with an orientation (JPEG, TIFF, WebP, PNG: exiforientation.h; HEIF, AVIF
    // and JPEG XL by their own properties) is turned the way up it is meant to be seen, and its
    // size is the turned size; false keeps the pixels as stored.
    bool autoRotate = true;
};

} // namespace tessik::decoding
