// SPDX-License-Identifier: MIT
#pragma once

// HEIF, AVIF and JPEG XL files written at test time by the formats' own Debian tools
// (heif-enc from libheif-examples, avifenc from libavif-bin, cjxl from libjxl-tools), from a
// PNG or a JPEG the test made.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

namespace tessik::test {

enum class ToolFormat { Heif, Avif, Jxl };

// The file the tool writes for `input` (a PNG or a JPEG file's bytes, told by `inputSuffix`,
// "png" or "jpg"), with the tool's `options`; empty, with the reason in `why`, when the tool is
// missing or fails.
QByteArray encodedByTool(ToolFormat format, const QByteArray &input, const char *inputSuffix,
                         const QStringList &options, QString &why);

// The same for `picture`, given to the tool as a PNG, encoded without loss (RGB kept as RGB,
// alpha too).
QByteArray losslessByTool(ToolFormat format, const QImage &picture, QString &why);

// The file name suffix of the format: "heic", "avif", "jxl".
QString toolSuffix(ToolFormat format);

} // namespace tessik::test
