// SPDX-License-Identifier: MIT
#include "picturecanvas.h"

#include "filereading.h"
#include "picturedecoder.h"
#include "raster/rowdecoder.h"
#include "utf8text.h"

#include <QSize>

#include <algorithm>
#include <limits>

#include <unistd.h>

namespace tessik::cli {

namespace {

int clampedSide(int64_t side)
{
    return static_cast<int>(std::min<int64_t>(side, std::numeric_limits<int>::max()));
}

// The canvas size the command line asks for a picture of size `natural`: by --scale, by
// --width and --height in cells, or fitted to the terminal. The canvas refuses a size beyond
// its limit with the scale's own message.
QSize requestedSize(QSize natural, const Arguments &args)
{
    if (args.fitColumns > 0) {
        const CellSize cells = terminalCellSize(natural.width(), natural.height(), args.fitColumns,
                                                static_cast<int>(characterCount(textAsUtf8(args.page.fill))));
        return QSize(clampedSide(cells.width), clampedSide(cells.height));
    }
    if (args.width > 0 || args.height > 0) {
        const CellSize cells = cellSize(natural.width(), natural.height(), args.width, args.height);
        return QSize(clampedSide(cells.width), clampedSide(cells.height));
    }
    return inputs::workingSize(natural, args.scale);
}

} // namespace

QString argumentPath(const std::string &argument)
{
    return decoding::decodeFileName(QByteArrayView(argument.data(), static_cast<qsizetype>(argument.size())));
}

PictureFile readPicture(const std::string &picture)
{
    const bool standardInput = isStandardInput(picture);
    const QString name = standardInput ? QStringLiteral("standard input") : argumentPath(picture);
    // Whatever standard input is (a pipe, a socket, a file, a terminal), it is read once to its
    // end through the descriptor the program was given (a socket cannot be opened again by
    // name); the picture's kind is then taken from its content, as for a file.
    decoding::FileBytes bytes
        = standardInput ? decoding::readPictureDescriptor(STDIN_FILENO) : decoding::readPictureFile(name);
    if (!bytes.ok())
        return PictureFile { name, bytes.failure().about(QStringLiteral("read"), name) };
    return PictureFile { name, std::move(bytes) };
}

inputs::CanvasResult pictureCanvas(PictureFile file, const Arguments &args, inputs::CanvasWatch *watch)
{
    if (!file.ok())
        return file.bytes.failure();
    inputs::WorkingPicture working;
    decoding::DecodeOptions decoding;
    decoding.autoRotate = args.autoRotate;
    const decoding::Result<void> loaded = working.loadBytes(file.bytes.value(), file.name, decoding);
    // The decoded picture holds what it needs; the file's bytes go before the canvas is made.
    file.bytes = QByteArray();
    if (!loaded.ok())
        return loaded.failure();
    working.setPercent(args.scale);
    if (args.fitColumns > 0 || args.width > 0 || args.height > 0)
        working.setSize(requestedSize(working.naturalSize(), args));
    return working.takeCanvas(watch);
}

inputs::CanvasResult pictureCanvas(const std::string &picture, const Arguments &args, inputs::CanvasWatch *watch)
{
    return pictureCanvas(readPicture(picture), args, watch);
}

std::unique_ptr<inputs::StreamedCanvas> streamedCanvas(const PictureFile &file, const Arguments &args)
{
    if (!file.ok())
        return nullptr;
    decoding::DecodeOptions decoding;
    decoding.autoRotate = args.autoRotate;
    std::unique_ptr<decoding::RowDecoder> rows = decoding::openRowDecoder(file.bytes.value(), decoding);
    if (!rows)
        return nullptr;
    const QSize size = requestedSize(rows->size(), args);
    return inputs::StreamedCanvas::start(std::move(rows), size);
}

} // namespace tessik::cli
