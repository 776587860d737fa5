// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to Qt's readers the way Tessik uses them: by content (JPEG, WebP, TIFF,
// netpbm, XPM, XBM), with the size and truncation checks in front; and GIFs to our reader on
// giflib.

#include "outcomecheck.h"
#include "raster/gifdecoder.h"
#include "raster/qtimagereader.h"
#include "rowcheck.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    // GIFs: screens of up to a million pixels, so that the fuzzer is not slowed down by
    // filling pictures of a gigabyte (the same code reads the larger ones).
    if (tessik::decoding::looksLikeGif(bytes)) {
        const QSize screen = tessik::decoding::gifScreenSize(bytes);
        if (qint64(screen.width()) * screen.height() > 1024 * 1024)
            return 0;
        const tessik::decoding::DecodeOutcome own = tessik::decoding::decodeGifFirstFrame(bytes);
        tessik::fuzz::checkOutcome(own);
        return 0;
    }
    const char *format = tessik::decoding::qtReaderFormatOf(bytes);
    if (format == nullptr)
        return 0;
    const tessik::decoding::DecodeOutcome outcome = tessik::decoding::decodeWithQtReader(bytes, format);
    tessik::fuzz::checkOutcome(outcome);
    tessik::fuzz::checkRows(bytes, outcome);
    return 0;
}
