// SPDX-License-Identifier: MIT
#pragma once

// Pictures in the formats decoded row by row while their page is written (JPEG, PNG, WebP),
// in the layouts that take other ways through the decoders: sizes that fill bands and sizes
// that do not, progressive JPEG, grey and palette and alpha and 16-bit PNG, interlaced PNG,
// lossless WebP with alpha, orientations, and files damaged before and inside their pixels.

#include <QByteArray>
#include <QString>

#include <vector>

namespace tessik::test {

// Which pictures a row decoder reads.
enum class Rows {
    Always,
    AsStored, // only when its pixels are asked for as stored: it is tagged with an orientation
    Never, // the whole-picture decoder alone reads it (interlaced, damaged before its pixels)
};

struct RowPicture
{
    QString name; // a file name, with the format's extension
    QByteArray bytes;
    Rows rows = Rows::Always;
    // Whether decoding it fails (damaged inside its pixels or before them).
    bool fails = false;

    bool rowByRow(bool autoRotate) const { return rows == Rows::Always || (rows == Rows::AsStored && !autoRotate); }
};

std::vector<RowPicture> rowPictures();

} // namespace tessik::test
