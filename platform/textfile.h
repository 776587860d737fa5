// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace tessik::platform {

struct TextFile
{
    QString text;
    QString error; // names the file and the reason; empty on success

    bool ok() const { return error.isEmpty(); }
};

// The largest text file read whole, in bytes.
inline constexpr qint64 MaxTextFileBytes = qint64 { 64 } << 20;

// Reads a whole text file in the system's 8-bit encoding (UTF-8 on Linux, the ANSI code page
// on Windows). Files larger than MaxTextFileBytes are refused with an error.
TextFile readLocal8BitFile(const QString &path);

} // namespace tessik::platform
