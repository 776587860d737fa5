// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringView>

#include <string>

namespace tessik::inputs {

// The lines of a text joined into one stream of characters: every line end (CR, LF or CR LF)
// is dropped and nothing is put in its place. The result is UTF-8, as the generator takes it.
std::string joinLines(QStringView text);

struct AsciiText
{
    std::string text; // UTF-8
    QString error; // names the file and the reason; empty on success

    bool ok() const { return error.isEmpty(); }
};

// Reads the ascii picture file (UTF-8, or else Windows-1252: see platform::decodeText) and
// joins its lines. A newly read file replaces the text read before; on failure the caller
// keeps its old text.
AsciiText readAsciiText(const QString &path);

} // namespace tessik::inputs
