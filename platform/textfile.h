// SPDX-License-Identifier: MIT
#pragma once

#include "result.h"

#include <QByteArray>
#include <QString>

namespace tessik::platform {

// A text file's characters, or the failure about the file.
using TextFile = decoding::Result<QString>;

// The largest text file read whole, in bytes.
inline constexpr qint64 MaxTextFileBytes = qint64 { 64 } << 20;

// The characters of a text file's bytes, whatever the locale the program runs in: UTF-8 when
// the bytes are valid UTF-8 (a byte order mark at the start is dropped), otherwise
// Windows-1252, the encoding of 8-bit text files on the system the ascii picture comes from.
// ASCII is the same in both.
QString decodeText(const QByteArray &bytes);

// Reads a whole text file and decodes it as decodeText does. Files larger than
// MaxTextFileBytes are refused with an error.
TextFile readTextFile(const QString &path);

} // namespace tessik::platform
