// SPDX-License-Identifier: MIT
#pragma once

// The headers of the picture formats Qt reads that have no binary header of their own: netpbm
// (P1 to P6), XPM and XBM. Read here so that the size is checked before Qt's reader is asked
// (its own refusals of a large size say only "Unknown error"), and so that a raw netpbm file
// or an XBM cut short is refused as truncated instead of read with blank rows.

#include <QByteArrayView>
#include <QSize>
#include <QString>

namespace tessik::decoding {

struct TextPictureHeader
{
    QSize size; // invalid when the header cannot be read
    QString truncation; // empty unless the file is too short for its pixels
};

// The header of `bytes` of `format` ("pbm", "pgm", "ppm", "xpm" or "xbm").
TextPictureHeader readTextPictureHeader(QByteArrayView bytes, const char *format);

} // namespace tessik::decoding
