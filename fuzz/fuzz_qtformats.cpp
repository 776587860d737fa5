// Feeds arbitrary bytes to Qt's readers the way Tessik uses them: by content (JPEG, GIF, WebP,
// TIFF) or, failing that, as TGA, with the size and truncation checks in front.

#include "qtimagereader.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const char *format = tessik::platform::qtReaderFormatOf(bytes);
    if (format == nullptr && tessik::platform::looksLikeTga(bytes))
        format = "tga";
    if (format == nullptr)
        return 0;
    const tessik::platform::DecodeOutcome outcome = tessik::platform::decodeWithQtReader(bytes, format);
    if (outcome.ok() == outcome.image.isNull() || outcome.ok() != outcome.reason.isEmpty())
        __builtin_trap();
    if (outcome.ok() && outcome.image.format() != QImage::Format_ARGB32)
        __builtin_trap();
    return 0;
}
