// SPDX-License-Identifier: MIT
// EMF+ image objects: bitmaps of pixel data in GDI+'s pixel formats, and compressed bitmaps
// (PNG, JPEG, GIF, BMP, TIFF...) decoded by our own picture decoders from the bytes alone.
// Metafiles inside are not drawn (an image that draws another metafile is left out).

#include "objects.h"

#include "rasterpicture.h"
#include "records.h"

#include <algorithm>

namespace tessik::decoding::emfplus {

namespace {

constexpr quint32 typeBitmap = 1, typeMetafile = 2;
constexpr quint32 bitmapPixels = 0, bitmapCompressed = 1;
// Set in the three indexed formats below and in none of the others; it tells pixelBitmap that a
// palette precedes the pixels.
constexpr quint32 indexedFlag = 0x00010000;

// The second-lowest byte of each value is its bits per pixel, for example 0x18 = 24 in
// format24bppRgb. bitsOf lists the formats one by one all the same, so a value not named here is
// refused.
enum PixelFormat : quint32 {
    format1bppIndexed = 0x00030101,
    format4bppIndexed = 0x00030402,
    format8bppIndexed = 0x00030803,
    format16bppRgb555 = 0x00021005,
    format16bppRgb565 = 0x00021006,
    format16bppArgb1555 = 0x00061007,
    format24bppRgb = 0x00021808,
    format32bppRgb = 0x00022009,
    format32bppArgb = 0x0026200A,
    format32bppPargb = 0x000E200B,
};

int bitsOf(quint32 format)
{
    switch (format) {
    case format1bppIndexed:
        return 1;
    case format4bppIndexed:
        return 4;
    case format8bppIndexed:
        return 8;
    case format16bppRgb555:
    case format16bppRgb565:
    case format16bppArgb1555:
        return 16;
    case format24bppRgb:
        return 24;
    case format32bppRgb:
    case format32bppArgb:
    case format32bppPargb:
        return 32;
    default:
        return 0;
    }
}

// One 5-bit channel widened to 0 to 255 by repeating its top bits below: 31 becomes 248 + 7 = 255
// and 16 becomes 128 + 4 = 132. The result is a single channel, not a whole colour, despite its
// type.
QRgb expand5(quint16 v, int shift)
{
    const int c = (v >> shift) & 0x1F;
    return QRgb((c << 3) | (c >> 2));
}

std::optional<Image> pixelBitmap(const ByteReader &r, qint64 at, qint64 end, int width, int height, qint64 stride,
                                 quint32 format)
{
    const int bits = bitsOf(format);
    if (bits == 0)
        return std::nullopt;
    qint64 pos = at;
    std::vector<QRgb> palette;
    if (format & indexedFlag) {
        if (pos + 8 > end)
            return std::nullopt;
        const quint32 n = r.u32le(pos + 4);
        pos += 8;
        // Compared in 64 bits, so a huge count cannot wrap round and pass.
        if (qint64(n) * 4 > end - pos)
            return std::nullopt;
        // An index has at most 8 bits, so entries after the 256th could not be reached. Their
        // bytes are still passed over below, because the pixels start after the whole palette.
        for (quint32 i = 0; i < n && i < 256; ++i)
            palette.push_back(r.u32le(pos + 4 * i));
        pos += qint64(n) * 4;
    }
    // Rounded up to whole bytes: 10 pixels of 1 bit take 2 bytes.
    const qint64 rowBytes = (qint64(width) * bits + 7) / 8;
    stride = std::abs(stride);
    // Keeps each pixel read below within the data: a row must fit in its stride, and all rows in
    // the bytes left. It comes before the image is allocated, so a small record cannot claim a
    // large bitmap.
    if (stride < rowBytes || stride * height > end - pos)
        return std::nullopt;
    Image image;
    image.bitmap = QImage(width, height, QImage::Format_ARGB32);
    if (image.bitmap.isNull())
        return std::nullopt;
    for (int y = 0; y < height; ++y) {
        const qint64 row = pos + y * stride;
        auto *out = reinterpret_cast<QRgb *>(image.bitmap.scanLine(y));
        for (int x = 0; x < width; ++x) {
            QRgb c = 0xFF000000;
            switch (bits) {
            case 1:
            case 4:
            case 8: {
                const qint64 bit = qint64(x) * bits;
                const int byte = r.u8(row + bit / 8);
                // The leftmost pixel sits in the highest bits. With 4 bits, pixel 3 starts at bit
                // 12: byte 1, shifted by 8 - 4 - 4 = 0, so its low half.
                const int index = (byte >> (8 - bits - int(bit % 8))) & ((1 << bits) - 1);
                // An index the palette does not cover is drawn black for 0 and white for the rest.
                c = size_t(index) < palette.size() ? palette[size_t(index)] : (index ? 0xFFFFFFFF : 0xFF000000);
                break;
            }
            case 16: {
                const quint16 v = r.u16le(row + 2 * x);
                if (format == format16bppRgb565) {
                    const int g = (v >> 5) & 0x3F;
                    // Green has 6 bits here, widened the same way: 63 becomes 252 + 3 = 255.
                    c = qRgb(int(expand5(v, 11)), (g << 2) | (g >> 4), int(expand5(v, 0)));
                } else {
                    const int a = format == format16bppArgb1555 ? ((v & 0x8000) ? 255 : 0) : 255;
                    c = qRgba(int(expand5(v, 10)), int(expand5(v, 5)), int(expand5(v, 0)), a);
                }
                break;
            }
            case 24: {
                const qint64 p = row + 3 * qint64(x);
                // The bytes are stored blue, green, red.
                c = qRgb(r.u8(p + 2), r.u8(p + 1), r.u8(p));
                break;
            }
            default: {
                // Read as little-endian, the word already has QRgb's layout, with alpha in the top
                // byte. The format decides only what that byte means: ignored, already multiplied
                // into the colours, or plain alpha.
                const quint32 v = r.u32le(row + 4 * qint64(x));
                if (format == format32bppRgb)
                    c = v | 0xFF000000;
                else if (format == format32bppPargb)
                    c = qUnpremultiply(v);
                else
                    c = v;
                break;
            }
            }
            out[x] = c;
        }
    }
    // The loop writes plain alpha, matching the format the image was created with. The conversion
    // is done once at the end, so both kinds of bitmap leave readImage premultiplied.
    image.bitmap = std::move(image.bitmap).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return image;
}

} // namespace

std::optional<Image> readImage(const ByteReader &r, qint64 at, qint64 end, const ObjectLimits &limits)
{
    end = std::min(end, r.size());
    if (at + 8 > end)
        return std::nullopt;
    const quint32 type = r.u32le(at + 4);
    // Kept as an object without a bitmap, not refused, so that a drawing record naming it can be
    // told from one naming an empty slot.
    if (type == typeMetafile) {
        Image image;
        image.metafile = true;
        return image;
    }
    if (type != typeBitmap || at + 28 > end)
        return std::nullopt;
    const qint32 width = r.i32le(at + 8), height = r.i32le(at + 12);
    const qint32 stride = r.i32le(at + 16);
    const quint32 format = r.u32le(at + 20);
    const quint32 kind = r.u32le(at + 24);
    const qint64 data = at + 28;
    if (kind == bitmapPixels) {
        // The product is taken in 64 bits, where two 32-bit sizes cannot overflow, and before
        // pixelBitmap allocates anything.
        if (width <= 0 || height <= 0 || qint64(width) * height > limits.maxImagePixels)
            return std::nullopt;
        return pixelBitmap(r, data, end, width, height, stride, format);
    }
    if (kind != bitmapCompressed)
        return std::nullopt;
    // A compressed bitmap is a picture file of its own: our decoders read it from its bytes,
    // refusing what they refuse for a file. A vector picture inside is not drawn.
    const DecodedPicture decoded
        = decodeEmbeddedPicture(r.copy(data, end - data), QStringLiteral("image inside an EMF+ record"));
    if (!decoded.ok())
        return std::nullopt;
    const QImage &pixels = decoded.value().image;
    // The size that counts is the decoded picture's; the width and height in the record's header
    // are not used for a compressed bitmap, so the limit is applied here.
    if (qint64(pixels.width()) * pixels.height() > limits.maxImagePixels)
        return std::nullopt;
    Image image;
    image.bitmap = pixels.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return image;
}

} // namespace tessik::decoding::emfplus
