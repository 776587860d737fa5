// SPDX-License-Identifier: MIT
#pragma once

#include "filereading.h"
#include "picture.h"

#include <QByteArrayView>
#include <QSize>
#include <QString>

namespace tessik::decoding {

// Decodes the picture file at `path`: bitmaps (also run-length ones and those named .rle or
// .dib), icons and cursors, Windows and enhanced metafiles, PNG, JPEG, GIF, WebP, TIFF (the first
// frame or page), HEIF/HEIC, AVIF, JPEG XL, TGA, netpbm (P1 to P6), XPM, XBM, SVG and SVGZ. The kind is taken from the
// file's content, not its name. Never throws; a damaged or hostile file gives an error, not a crash, and too little
// memory gives "there is not enough memory to ...".
//
// By content: "BM" (and OS/2 "BA" arrays) and bare DIB headers go to our bitmap decoder
// (bitmapdecoder.h), icon and cursor files to our icon reader (icondecoder.h), PNG to our PNG
// reader (pngdecoder.h), GIF to our reader on giflib (gifdecoder.h), TGA (told by a consistent
// header) to our TGA reader (tgadecoder.h), HEIF and AVIF (told by the brands of their "ftyp"
// box) to our readers on libheif (heifdecoder.h) and libavif (avifdecoder.h), JPEG XL (a
// codestream or its container) to our reader on libjxl (jxldecoder.h), JPEG, WebP, TIFF, netpbm, XPM and XBM to Qt's
// readers (qtimagereader.h), SVG and SVGZ to librsvg (svgpicture.h), Windows metafiles
// (placeable or not) to our metafile player (wmf/wmfpicture.h), enhanced metafiles (EMF) to our
// EMF player (emf/emfplayer.h), which draws them with the same engine. Files named .wmf that
// are not Windows metafiles are refused as not Windows metafiles, files named .tga that are not
// TGA pictures with what is wrong with their header; anything else as not a
// picture Tessik can read.
//
// A photo tagged with an orientation (JPEG, TIFF, WebP, PNG; the turn and mirror properties
// of HEIF and AVIF, the orientation field of JPEG XL) is turned the way up it is meant to be seen, so `image` and
// size() are the turned picture's, unless `options` keep the stored pixels.
//
// Limits (decodingsupport.h): files over maxPictureFileBytes are not read; pictures over
// maxPictureSide or maxPicturePixels are refused, checked before the pixels are allocated.
//
// On failure the failure's message() reads `Cannot read "<path with native separators>": <reason>.`,
// e.g. `Cannot read "x.bmp": the file is truncated (pixel data ends after 12 of 40 rows).`, and a
// want of memory is a failure of the kind NoMemory.
DecodedPicture decodePicture(const QString &path, const DecodeOptions &options = {});

// Reads the whole picture file at `path` (a pipe or standard input too) for
// decodePictureBytes: at most maxPictureFileBytes, and a file that does not fit in the memory
// left fails with that reason rather than ending the program.
FileBytes readPictureFile(const QString &path);

// The same for a descriptor open already (standard input, whatever it is: a file, a pipe, a
// socket), read from where it stands and left open.
FileBytes readPictureDescriptor(int fd);

// Decodes a picture file's bytes already read: as decodePicture, with `path` used only for the
// messages and for telling a file named .wmf that is not a metafile.
DecodedPicture decodePictureBytes(const QByteArray &bytes, const QString &path, const DecodeOptions &options = {});

// The stored size of a HEIF, AVIF or JPEG XL picture told from the first bytes of its file
// (`head`: the first MiB holds it in the files phones and encoders write), and the memory its
// library needs beside the decoded picture, for a caller that must know both before decoding;
// an invalid size for other kinds or a head that does not tell.
struct LibraryPictureNeed
{
    QSize size;
    qint64 libraryBytes = 0;
};
LibraryPictureNeed libraryPictureNeed(QByteArrayView head);

// Whether decoding and drawing the file at `path` needs a QGuiApplication: Windows and
// enhanced metafiles and SVG pictures, which draw text in the toolkit's fonts. False for a file
// that cannot be read.
bool needsGuiApplication(const QString &path);

} // namespace tessik::decoding
