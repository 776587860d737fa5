// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the AVIF reader on libavif, with the box checks in front: whatever it
// accepts becomes an ARGB32 picture with one of the eight orientations, whatever it refuses
// comes with a reason.

#include "outcomecheck.h"
#include "raster/avifdecoder.h"
#include "raster/isobmff.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace tessik::decoding;
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    // Pictures of up to a million pixels (see fuzz_heif.cpp).
    if (heifProperties(bytes).largestPixels > 1024 * 1024)
        return 0;
    const DecodeOutcome outcome = decodeAvif(bytes);
    tessik::fuzz::checkOutcome(outcome);
    return 0;
}
