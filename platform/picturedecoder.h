#pragma once

#include <QImage>
#include <QString>

namespace tessik::platform {

// A picture file decoded at its natural size, or the reason it could not be.
struct DecodedPicture
{
    QImage image;  // Format_ARGB32 (not premultiplied); null when decoding failed
    QString error; // a sentence for the user naming the file and the reason; empty on success

    bool ok() const { return !image.isNull(); }
};

// Decodes the picture file at `path`: bitmaps (also run-length ones and those named .rle or
// .dib), icons and cursors, PNG, JPEG and GIF (first frame). The kind is taken from the file's
// content, not its name. Never throws; a damaged or hostile file gives an error, not a crash.
//
// By content: "BM" (and OS/2 "BA" arrays) and bare DIB headers go to our bitmap decoder
// (bitmapdecoder.h), icon and cursor files to our icon reader (icondecoder.h), PNG, JPEG and
// GIF signatures to Qt's readers. Windows metafiles are refused as not supported yet; enhanced
// metafiles and anything else as not a picture Tessik can read.
//
// Limits: files over 512 MiB are not read; pictures may have at most 32768 pixels a side and
// 268,435,456 (16384 x 16384) in all, checked before the pixels are allocated.
//
// On failure `error` reads `Cannot read "<path with native separators>": <reason>.`, e.g.
// `Cannot read "x.bmp": the file is truncated (pixel data ends after 12 of 40 rows).`
DecodedPicture decodePicture(const QString &path);

} // namespace tessik::platform
