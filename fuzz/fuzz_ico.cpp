// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the icon and cursor reader.

#include "bitmap/icondecoder.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const tessik::decoding::DecodeOutcome outcome = tessik::decoding::decodeIconFile(bytes);
    // A decoded icon always has pixels; a refusal always says why.
    if (outcome.ok() == outcome.image.isNull() || outcome.ok() != outcome.reason.isEmpty())
        __builtin_trap();
    return 0;
}
