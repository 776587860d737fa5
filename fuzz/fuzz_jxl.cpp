// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the JPEG XL reader on libjxl: whatever it accepts becomes an ARGB32
// picture of the header's size with one of the eight orientations, whatever it refuses comes
// with a reason.

#include "outcomecheck.h"
#include "raster/jxldecoder.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace tessik::decoding;
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    if (!looksLikeJxl(bytes))
        return 0;
    // Pictures of up to a million pixels (see fuzz_tga.cpp).
    const QSize stored = jxlStoredSize(bytes);
    if (qint64(stored.width()) * stored.height() > 1024 * 1024)
        return 0;
    const DecodeOutcome outcome = decodeJxl(bytes);
    tessik::fuzz::checkOutcome(outcome, stored);
    return 0;
}
