// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the enhanced metafile reader and draws what it accepts, small and at
// the natural size (bounded, and with a small drawing budget, so each input stays quick).

#include "emf/emfplayer.h"
#include "metafiledrawing.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const tessik::decoding::EmfReadResult read = tessik::decoding::readEmf(bytes);
    if (!read.ok())
        return 0;
    tessik::fuzz::drawSmallAndNatural(*read.value(), QImage::Format_RGB32, QSize(512, 512));
    return 0;
}
