// SPDX-License-Identifier: MIT
#pragma once

#include "result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace tessik::decoding {

// File names are bytes and need not be valid UTF-8. decodeFileName() turns a name into text
// with its valid UTF-8 decoded and every other byte b kept as the lone surrogate U+DC00 + b;
// encodeFileName() turns that back into the same bytes, so every name survives the round trip
// (the toolkit's own conversion turns such bytes into U+FFFD and loses them). Text that came
// from elsewhere is encoded as UTF-8.
QString decodeFileName(QByteArrayView name);
QByteArray encodeFileName(const QString &name);

// A file's bytes, or why they could not be read: Io when the system would not open or read it,
// Refused for a folder or a file over the limit.
using FileBytes = Result<QByteArray>;

// Reads a whole file of at most `maxBytes` bytes. A missing file, a folder, a file that cannot
// be opened or read, and one larger than `maxBytes` (then `tooLargeReason` is given) fail.
// Sequential devices such as pipes are bounded by `maxBytes` as well, and read in growing
// chunks. The path is encoded with
// encodeFileName().
FileBytes readWholeFile(const QString &path, qint64 maxBytes, const QString &tooLargeReason);

// The same for a descriptor open already (standard input), read from where it stands and left
// open. Whatever it is (a file, a pipe, a socket, a terminal), what it holds is read to its
// end; an input without a size takes memory in proportion to what arrives.
FileBytes readWholeDescriptor(int fd, qint64 maxBytes, const QString &tooLargeReason);

} // namespace tessik::decoding
