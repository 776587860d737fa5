// SPDX-License-Identifier: MIT
#include "rowdecoder.h"

#include "decodingsupport.h"
#include "qtimagereader.h"

#include <cstring>
#include <new>

namespace tessik::decoding {

// Picks the row decoder from the file's first bytes, trying the PNG signature before the name
// qtReaderFormatOf gives, of which jpeg and webp are taken here. Null, also given when memory runs
// out while opening, leaves the picture to be decoded whole.
std::unique_ptr<RowDecoder> openRowDecoder(const QByteArray &bytes, const DecodeOptions &options)
{
    try {
        if (startsWithPngSignature(bytes))
            return openPngRows(bytes, options);
        const char *format = qtReaderFormatOf(bytes);
        if (format != nullptr && std::strcmp(format, "jpeg") == 0)
            return openJpegRows(bytes, options);
        if (format != nullptr && std::strcmp(format, "webp") == 0)
            return openWebpRows(bytes, options);
    } catch (const std::bad_alloc &) {
        // Decoding the picture whole says what memory was missing.
    }
    return nullptr;
}

} // namespace tessik::decoding
