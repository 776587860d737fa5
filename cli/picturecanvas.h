// SPDX-License-Identifier: MIT
#pragma once

#include "cliargs.h"
#include "filereading.h"
#include "streamedcanvas.h"
#include "workingpicture.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <string>

namespace tessik::cli {

// Whether `picture` stands for standard input.
inline bool isStandardInput(const std::string &picture)
{
    return picture == StandardInputName;
}

// A file name from the command line as text, its bytes kept even where they are not UTF-8
// (decoding::decodeFileName), so the file opened is the file named.
QString argumentPath(const std::string &argument);

// A picture file read whole, or why it could not be.
struct PictureFile
{
    QString name; // the path, or "standard input" for "-", as messages name it
    decoding::FileBytes bytes; // the failure is about the file, named as `name`

    bool ok() const { return bytes.ok(); }
};

// Reads `picture`: a file, or standard input for "-", read once to its end through the
// descriptor the program was given.
PictureFile readPicture(const std::string &picture);

// The canvas a page is written from: `picture` read (a file, or standard input for "-") and
// sized as the command line asks, by --scale, by --width and --height in cells, or fitted to
// the terminal it is shown in. The failure's message names the picture ("standard input" for
// "-") and the reason. A stop set in `watch` while the canvas is drawn gives a failure of the
// kind Stopped.
inputs::CanvasResult pictureCanvas(const std::string &picture, const Arguments &args,
                                   inputs::CanvasWatch *watch = nullptr);
// The same for a picture read already; its bytes are let go once it is decoded.
inputs::CanvasResult pictureCanvas(PictureFile file, const Arguments &args, inputs::CanvasWatch *watch = nullptr);

// The same canvas, filled while the page is written from it, for a picture decoded row by row
// (rowdecoder.h); `file` must outlive it. Null for every other picture, and wherever anything
// is amiss: pictureCanvas() then builds the canvas, or says what is wrong.
std::unique_ptr<inputs::StreamedCanvas> streamedCanvas(const PictureFile &file, const Arguments &args);

} // namespace tessik::cli
