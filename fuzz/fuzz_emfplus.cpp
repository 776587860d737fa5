// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the EMF+ player as the records of a file of EMF+ only: the bytes
// follow an EMF+ header inside one comment of a small enhanced metafile (48 x 48 pixels at 96
// dpi), so every input reaches the EMF+ records rather than the enhanced metafile's header
// checks. Drawn small and at the natural size, with a small drawing budget.

#include "emf/emfplayer.h"
#include "metafiledrawing.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace {

void put32(QByteArray &out, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

// An enhanced metafile whose one comment holds an EMF+ header and then `records`.
QByteArray wrapped(const QByteArray &records)
{
    QByteArray file;
    put32(file, 1); // the header record
    put32(file, 108);
    for (const quint32 v : { 0u, 0u, 47u, 47u, 0u, 0u, 1270u, 1270u })
        put32(file, v); // bounds (pixels), frame (0.01 mm)
    put32(file, 0x464D4520); // " EMF"
    put32(file, 0x10000);
    put32(file, 0); // bytes, filled in below
    put32(file, 3); // records
    put32(file, 1); // handles (and the reserved word)
    for (int i = 0; i < 3; ++i)
        put32(file, 0); // description, palette
    for (const quint32 v : { 9600u, 9600u, 2540u, 2540u, 0u, 0u, 0u, 2540000u, 2540000u })
        put32(file, v); // device, millimetres, pixel format, OpenGL, micrometres

    QByteArray plus;
    for (const quint32 v : { 0x00004001u, 28u, 16u, 0xDBC01002u, 1u, 96u, 96u })
        put32(plus, v); // the EMF+ header: not dual, a screen at 96 dpi
    plus.append(records);
    while (plus.size() % 4 != 0)
        plus.append('\0');
    put32(file, 70); // the comment
    put32(file, quint32(16 + plus.size()));
    put32(file, quint32(4 + plus.size()));
    put32(file, 0x2B464D45); // "EMF+"
    file.append(plus);
    for (const quint32 v : { 14u, 20u, 0u, 16u, 20u })
        put32(file, v); // the end of file
    const quint32 bytes = quint32(file.size());
    for (int i = 0; i < 4; ++i)
        file[48 + i] = char((bytes >> (8 * i)) & 0xFF);
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1024 * 1024)
        return 0;
    const QByteArray records(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const tessik::decoding::EmfReadResult read = tessik::decoding::readEmf(wrapped(records));
    if (!read.ok())
        return 0;
    // At the natural size the wrapping metafile gives (48 x 48 pixels), unbounded.
    tessik::fuzz::drawSmallAndNatural(*read.value(), QImage::Format_RGB32, read.value()->naturalSize());
    return 0;
}
