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
DecodedPicture decodePicture(const QString &path);

} // namespace tessik::platform
