// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the HEIF reader on libheif, with the box checks in front: whatever it
// accepts becomes an ARGB32 picture, whatever it refuses comes with a reason.

#include "outcomecheck.h"
#include "raster/heifdecoder.h"
#include "raster/isobmff.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace tessik::decoding;
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    // Pictures of up to a million pixels, so that the fuzzer is not slowed down by filling
    // pictures of a gigabyte (the same code reads the larger ones).
    if (heifProperties(bytes).largestPixels > 1024 * 1024)
        return 0;
    for (const bool transformed : { true, false }) {
        const DecodeOutcome outcome = decodeHeif(bytes, transformed);
        tessik::fuzz::checkOutcome(outcome);
    }
    return 0;
}
