// SPDX-License-Identifier: MIT
// The whole way from a picture file's bytes to a page: decoded by content, scaled down to a
// small canvas (metafiles drawn at that size), and written as a page in memory.

#include "generationrun.h"
#include "pagesink.h"
#include "picturedecoder.h"
#include "workingpicture.h"

#include <QByteArray>

#include <algorithm>
#include <cstddef>
#include <cstdint>

using namespace tessik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QString name = QStringLiteral("picture");
    const decoding::DecodedPicture decoded = decoding::decodePictureBytes(bytes, name);
    if (!decoded.ok()) {
        if (decoded.failure().message().isEmpty())
            __builtin_trap();
        return 0;
    }
    const decoding::Picture &picture = decoded.value();
    // A percentage that brings the longer side to about 48 pixels, as the scale box would.
    const QSize natural = picture.size();
    const int percent = std::clamp(4800 / std::max({ natural.width(), natural.height(), 1 }), 1, 999);
    const QSize working = inputs::workingSize(natural, percent);
    const inputs::CanvasResult canvas = picture.vector ? inputs::playOntoCanvas(*picture.vector, working, name)
                                                       : inputs::buildCanvas(picture.image, working, name);
    if (!canvas.ok())
        return 0;
    PageOptions options;
    StringSink sink;
    if (generatePage(canvas.value().canvas.view(), options, {}, sink) != RunResult::Written)
        __builtin_trap();
    return 0;
}
