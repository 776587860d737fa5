// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the icon and cursor reader.

#include "bitmap/icondecoder.h"
#include "outcomecheck.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const tessik::decoding::DecodeOutcome outcome = tessik::decoding::decodeIconFile(bytes);
    tessik::fuzz::checkOutcome(outcome);
    return 0;
}
