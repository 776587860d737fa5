// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the bitmap decoder: as a whole bitmap file, and as device-independent
// bitmaps on their own and as they are stored inside icons.

#include "bitmap/bitmapdecoder.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace tessik::decoding;
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    (void)decodeBitmapFile(bytes);
    // A bitmap file's info header follows its 14-byte file header: the same bytes then make a
    // plausible DIB, so the seeds reach the DIB paths too.
    const QByteArrayView dib
        = bytes.startsWith("BM") && bytes.size() > 14 ? QByteArrayView(bytes).sliced(14) : QByteArrayView(bytes);
    for (const DibLayout layout : { DibLayout::Standalone, DibLayout::IconImage }) {
        const DibSummary summary = summariseDib(dib, layout);
        const DecodeOutcome outcome = decodeDib(dib, layout);
        // Icon images are uncompressed, so the size the header promised is what decoding gives
        // (a standalone DIB may hold a PNG or JPEG of its own size).
        if (layout == DibLayout::IconImage && outcome.ok() && summary.valid
            && (summary.width != outcome.value().image.width() || summary.height != outcome.value().image.height()))
            __builtin_trap();
    }
    return 0;
}
