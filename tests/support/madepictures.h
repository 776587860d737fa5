// SPDX-License-Identifier: MIT
#pragma once

// Pictures the tests make for themselves, for tests that need a picture of a kind but not a
// particular real-world one. Each is written on first use into a folder of the test program's
// own, which goes when the program ends; the functions give the file's path.

#include <QImage>
#include <QString>

namespace tessik::test {

// 127 x 64 pixels of many colours (a gradient with a pattern over it), and the same picture
// in other files.
QImage smallImage();
QString madeBitmap(); // 24-bit bitmap, small.bmp
QString madePng(); // small.png
QString madeJpeg(); // small.jpg
QString madeRunLengthBitmap(); // the pattern in 16 colours, run-length 8-bit, small-rle.bmp
// 70 x 46, a bitmap without its file header (as the clipboard holds one), small.dib
QString madeDib();
// 128 x 128, a 24-bit bitmap, square.bmp
QString madeSquareBitmap();
// 435 x 353, a 24-bit bitmap, large.bmp
QString madeLargeBitmap();
// A bitmap that must be refused: it claims 30000 bits a pixel, badbitcount.bmp
QString madeBadBitmap();
// A 16 x 16 icon with transparent and half-transparent pixels (32-bit, with its mask), icon.ico
QString madeIcon();
// A 32 x 32 cursor, cursor.cur
QString madeCursor();
// A placeable Windows metafile of shapes with a line of text, 1122 x 794 at its own size
// (A4 landscape), text.wmf
QString madeTextMetafile();

// The made picture of this file name ("small.bmp", "text.wmf"...), for tables of cases; the
// test fails (by exception) for a name that is none of the above.
QString madePicture(const QString &name);

} // namespace tessik::test
