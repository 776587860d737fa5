// SPDX-License-Identifier: MIT
#pragma once

#include "result.h"

#include <QString>
#include <QStringView>

#include <string>

namespace tessik::inputs {

// The lines of a text joined into one stream of characters: every line end (CR, LF or CR LF)
// is dropped and nothing is put in its place. The result is UTF-8, as the generator takes it.
std::string joinLines(QStringView text);

// The ascii picture text in UTF-8, or the failure about its file.
using AsciiText = decoding::Result<std::string>;

// Reads the ascii picture file (UTF-8, or else Windows-1252: see platform::decodeText) and
// joins its lines. A newly read file replaces the text read before; on failure the caller
// keeps its old text.
AsciiText readAsciiText(const QString &path);

} // namespace tessik::inputs
