// SPDX-License-Identifier: MIT
#pragma once

#include "cliargs.h"
#include "workingpicture.h"

#include <QString>

#include <string>

namespace tessik::cli {

// Whether `picture` stands for standard input.
inline bool isStandardInput(const std::string &picture)
{
    return picture == StandardInputName;
}

// A file name from the command line as text, its bytes kept even where they are not UTF-8
// (platform::decodeFileName), so the file opened is the file named.
QString argumentPath(const std::string &argument);

// The canvas a page is written from: `picture` read (a file, or standard input for "-") and
// sized as the command line asks, by --scale, by --width and --height in cells, or fitted to
// the terminal it is shown in. The error names the picture ("standard input" for "-") and the
// reason. A stop set in `watch` while the canvas is drawn gives a result that is stopped.
inputs::CanvasResult pictureCanvas(const std::string &picture, const Arguments &args,
                                   inputs::CanvasWatch *watch = nullptr);

} // namespace tessik::cli
