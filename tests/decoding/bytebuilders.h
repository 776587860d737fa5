// SPDX-License-Identifier: MIT
#pragma once

// Builders of small picture files byte by byte, for cases no real file covers.

#include <QByteArray>
#include <QList>
#include <QRgb>
#include <QString>

#include "testsupport.h"

#include <initializer_list>
#include <ostream>

namespace tessik::test {

// put16 and put32, the little-endian writers, are in testsupport.h.

// The fields of a bitmap's 40-byte (or longer) info header.
struct BitmapFields
{
    qint32 width = 1;
    qint32 height = 1;
    quint16 planes = 1;
    quint16 bitCount = 24;
    quint32 compression = 0;
    quint32 colorsUsed = 0;
    quint32 headerSize = 40; // 40, or 108/124 with the masks below written into the header
    QList<quint32> masks; // written after a 40-byte header (or into a longer one)
};

// An info header, its masks and `palette` (4-byte entries), without file header.
QByteArray dibHeader(const BitmapFields &fields, const QList<QRgb> &palette = {});

// A whole bitmap file: file header, then dibHeader(), then `pixels`. The pixel offset field
// points just after the palette.
QByteArray bitmapFile(const BitmapFields &fields, const QList<QRgb> &palette, const QByteArray &pixels);

// An icon (type 1) or cursor (type 2) file holding `images` in that order, each listed with
// the given directory width and height bytes.
struct IconImageBytes
{
    quint8 directoryWidth = 0;
    quint8 directoryHeight = 0;
    QByteArray bytes;
};
QByteArray iconFile(const QList<IconImageBytes> &images, quint16 type = 1);

QByteArray bytes(std::initializer_list<int> values);

} // namespace tessik::test
