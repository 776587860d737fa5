// Feeds arbitrary bytes to Qt's readers the way Tessik uses them: by content (JPEG, GIF, WebP,
// TIFF) or, failing that, as TGA, with the size and truncation checks in front; and GIFs to our
// own GIF reader too.

#include "gifdecoder.h"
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
    // Our own GIF reader serves only screens Qt refuses (2^28 pixels and more); fuzzed here on
    // small ones, where it costs little.
    if (qstrcmp(format, "gif") == 0) {
        const QSize screen = tessik::platform::gifScreenSize(bytes);
        if (qint64(screen.width()) * screen.height() <= 1024 * 1024) {
            const tessik::platform::DecodeOutcome own = tessik::platform::decodeGifFirstFrame(bytes);
            if (own.ok() == own.image.isNull() || own.ok() != own.reason.isEmpty())
                __builtin_trap();
        }
    }
    const tessik::platform::DecodeOutcome outcome = tessik::platform::decodeWithQtReader(bytes, format);
    if (outcome.ok() == outcome.image.isNull() || outcome.ok() != outcome.reason.isEmpty())
        __builtin_trap();
    if (outcome.ok() && outcome.image.format() != QImage::Format_ARGB32)
        __builtin_trap();
    return 0;
}
