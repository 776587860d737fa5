// SPDX-License-Identifier: MIT
#include "picturecanvas.h"

#include "filereading.h"
#include "picturedecoder.h"
#include "utf8text.h"

#include <QSize>

#include <algorithm>
#include <limits>

#include <unistd.h>

namespace tessik::cli {

namespace {

QString loadPicture(inputs::WorkingPicture &working, const std::string &picture, const platform::DecodeOptions &options)
{
    if (!isStandardInput(picture))
        return working.load(argumentPath(picture), options);
    const QString name = QStringLiteral("standard input");
    // Whatever standard input is (a pipe, a socket, a file, a terminal), it is read once to its
    // end through the descriptor the program was given (a socket cannot be opened again by
    // name); the picture's kind is then taken from its content, as for a file.
    const platform::FileBytes bytes = platform::readPictureDescriptor(STDIN_FILENO);
    if (!bytes.ok())
        return platform::fileError(QStringLiteral("read"), name, bytes.reason);
    return working.loadBytes(bytes.bytes, name, options);
}

int clampedSide(int64_t side)
{
    return static_cast<int>(std::min<int64_t>(side, std::numeric_limits<int>::max()));
}

} // namespace

QString argumentPath(const std::string &argument)
{
    return platform::decodeFileName(QByteArrayView(argument.data(), static_cast<qsizetype>(argument.size())));
}

inputs::CanvasResult pictureCanvas(const std::string &picture, const Arguments &args, inputs::CanvasWatch *watch)
{
    inputs::WorkingPicture working;
    platform::DecodeOptions decoding;
    decoding.autoRotate = args.autoRotate;
    if (const QString error = loadPicture(working, picture, decoding); !error.isEmpty())
        return inputs::CanvasResult::failure(error);
    working.setScaleText(QString::number(args.scale));
    if (args.fitColumns > 0) {
        const QSize natural = working.naturalSize();
        const CellSize cells = terminalCellSize(natural.width(), natural.height(), args.fitColumns,
                                                static_cast<int>(characterCount(textAsUtf8(args.page.fill))));
        working.setSize(QSize(clampedSide(cells.width), clampedSide(cells.height)));
    } else if (args.width > 0 || args.height > 0) {
        const QSize natural = working.naturalSize();
        const CellSize cells = cellSize(natural.width(), natural.height(), args.width, args.height);
        // The canvas refuses a size beyond its limit with the scale's own message.
        working.setSize(QSize(clampedSide(cells.width), clampedSide(cells.height)));
    }
    return working.takeCanvas(watch);
}

} // namespace tessik::cli
