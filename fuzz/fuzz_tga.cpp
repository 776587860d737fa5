// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the TGA reader: whatever it accepts as a header, it decodes to a
// picture of the header's size or refuses with a reason.

#include "bytereader.h"
#include "outcomecheck.h"
#include "raster/tgadecoder.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace tessik::decoding;
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const ByteReader header(bytes);
    // Pictures of up to a million pixels, so that the fuzzer is not slowed down by filling
    // pictures of a gigabyte (the same code reads the larger ones).
    if (qint64(header.u16le(12)) * header.u16le(14) > 1024 * 1024)
        return 0;
    const DecodeOutcome outcome = decodeTga(bytes);
    tessik::fuzz::checkOutcome(outcome, QSize(header.u16le(12), header.u16le(14)));
    if (outcome.ok() && !looksLikeTga(bytes))
        __builtin_trap();
    return 0;
}
