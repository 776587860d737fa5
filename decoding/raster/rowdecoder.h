// SPDX-License-Identifier: MIT
#pragma once

// Raster pictures decoded row after row from the top, so that a page can be written while its
// picture is still being decoded, and a picture shown smaller than its own size is never held
// whole.
//
// A row decoder is opened only where its rows are exactly the rows the whole-picture decoder
// (picturedecoder.h) gives, in the order they are shown: JPEG pictures in YCbCr, RGB or grey
// (not CMYK), PNG pictures that are not interlaced and WebP pictures that are not animated,
// with no orientation to apply (or with the stored pixels asked for). Everything the whole-picture decoders check
// before they decode is checked before a row decoder is opened; a picture that fails any check, or any other picture,
// gets no row decoder, and is left to decodePictureBytes, which gives the reasons. A row decoder that fails on the way
// says only that it failed: the caller decodes the picture whole for the reason.

#include "picture.h"

#include <QByteArray>
#include <QSize>
#include <QtGui/qrgb.h>

#include <memory>

namespace tessik::decoding {

class RowDecoder
{
public:
    virtual ~RowDecoder() = default;

    // The picture's size, as the whole-picture decoder gives it.
    virtual QSize size() const = 0;

    // Decodes the next row into `argb`, size().width() pixels of ARGB32 (not premultiplied).
    // False when the picture's data fails; no further rows come then.
    virtual bool readRow(QRgb *argb) = 0;

    // Whether skipRows() passes over rows faster than reading them does.
    virtual bool skips() const { return false; }

    // Passes over the next `count` rows, which must not be past the last; false as readRow().
    // Only where skips() says it can.
    virtual bool skipRows(int count)
    {
        (void)count;
        return false;
    }

    // Asks, before the first row is read, for the picture to be decoded straight into
    // `pixels` (size() of them, row after row with no gap), where the decoder needs a whole
    // picture's memory anyway; each row given to readRow() must then be its own row there.
    // False where the decoder needs none and decodes row by row.
    virtual bool decodeInto(QRgb *pixels)
    {
        (void)pixels;
        return false;
    }
};

// A row decoder for the picture file held in `bytes`, which must outlive it; null where the
// picture is not one a row decoder reads (see above).
std::unique_ptr<RowDecoder> openRowDecoder(const QByteArray &bytes, const DecodeOptions &options = {});

// The row decoders of each format, for openRowDecoder.
std::unique_ptr<RowDecoder> openJpegRows(const QByteArray &bytes, const DecodeOptions &options);
std::unique_ptr<RowDecoder> openPngRows(const QByteArray &bytes, const DecodeOptions &options);
std::unique_ptr<RowDecoder> openWebpRows(const QByteArray &bytes, const DecodeOptions &options);

} // namespace tessik::decoding
