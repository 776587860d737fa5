// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to our PNG reader (on libpng), with the signature in front so that the
// fuzzer spends its time past it.

#include "outcomecheck.h"
#include "raster/pngdecoder.h"
#include "rowcheck.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    if (!bytes.startsWith(tessik::decoding::pngSignature))
        bytes.prepend(tessik::decoding::pngSignature.data(), tessik::decoding::pngSignature.size());
    const tessik::decoding::DecodeOutcome outcome = tessik::decoding::decodePng(bytes);
    tessik::fuzz::checkOutcome(outcome);
    tessik::fuzz::checkRows(bytes, outcome);
    return 0;
}
