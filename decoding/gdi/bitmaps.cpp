// SPDX-License-Identifier: MIT
#include "bitmaps.h"

#include "bitmap/bitmapdecoder.h"
#include "bytereader.h"
#include "decodingsupport.h"

#include <QByteArray>

#include <new>

namespace tessik::decoding::gdi {

// Turns Windows bitmap data held in memory into QImage pictures, and draws 8 by 8 pattern tiles.
// Old-style bitmaps are unpacked here pixel by pixel, while packed DIBs are handed to the shared
// DIB decoder once any palette indices in their colour table have become real colours. The header
// edit that cuts a DIB down to one band works in place, so it has to come before decoding. Data
// that cannot be read yields no image, whereas a lack of memory is thrown as std::bad_alloc, so
// callers can tell the two apart.
QImage decodeBitmap16(QByteArrayView b, QRgb zero, QRgb one)
{
    const ByteReader r(b);
    if (!r.has(0, 10))
        return {};
    const int width = r.i16le(2);
    const int height = r.i16le(4);
    const int widthBytes = r.i16le(6);
    const int planes = r.u8(8);
    const int bitsPixel = r.u8(9);
    if (planes != 1 || pictureSizeProblem(width, height))
        return {};
    if (bitsPixel != 1 && bitsPixel != 16 && bitsPixel != 24 && bitsPixel != 32)
        return {};
    // Rounds the row up to whole bytes: 10 pixels of 1 bit need 2. A smaller stride would let the
    // pixel loop read into the next row.
    if (qint64(widthBytes) < (qint64(width) * bitsPixel + 7) / 8)
        return {};
    QByteArrayView bits = b.sliced(10);
    // Rows are widthBytes apart; writers that put a larger figure there than the rows they
    // wrote are read as the system reads every Bitmap16, with rows a word apart. Bits that end
    // within the last row are padded with zeros.
    qint64 stride = widthBytes;
    const qint64 wordRows = (qint64(width) * bitsPixel + 15) / 16 * 2;
    // This can only shrink the stride, and never below the bytes a row needs. With 3 pixels of 24
    // bits, 2 rows, a stated 12 and 20 bytes present, 24 is too many, so rows of 10 are used.
    if (stride * height > bits.size() && wordRows * height <= bits.size())
        stride = wordRows;
    QByteArray padded;
    if (stride * height > bits.size()) {
        // At most one row may be missing: with 3 rows of 4 bytes, 9 bytes are padded to 12, but 7
        // are rejected.
        if (stride * height - bits.size() > stride)
            return {};
        padded = bits.toByteArray();
        padded.append(QByteArray(qsizetype(stride * height - bits.size()), '\0'));
        bits = padded;
    }
    QImage image(width, height, QImage::Format_ARGB32);
    if (image.isNull())
        throw std::bad_alloc(); // within the size limits: the memory is not there
    for (int y = 0; y < height; ++y) {
        const auto *row = reinterpret_cast<const uchar *>(bits.data()) + qsizetype(y) * stride;
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            if (bitsPixel == 1) {
                // The leftmost pixel is the highest bit: x = 10 reads bit 5 of the second byte.
                out[x] = (row[x / 8] >> (7 - x % 8)) & 1 ? one : zero;
            } else if (bitsPixel == 16) { // 5-5-5, little-endian, each channel widened to 8 bits
                const unsigned v = unsigned(row[2 * x]) | unsigned(row[2 * x + 1]) << 8;
                // Repeating the top bits at the bottom makes 31 become 255 rather than 248, and 16
                // become 132.
                const auto widen = [](unsigned c) { return int((c << 3) | (c >> 2)); };
                out[x] = qRgb(widen((v >> 10) & 31), widen((v >> 5) & 31), widen(v & 31));
            } else {
                const uchar *px = row + qsizetype(x) * (bitsPixel / 8);
                // Bytes are stored blue, green, red; the fourth byte of a 32-bit pixel is ignored
                // and the result is opaque.
                out[x] = qRgb(px[2], px[1], px[0]);
            }
        }
    }
    return image;
}

namespace {

// The palette a device context starts with: the twenty static colours of the system palette.
const std::vector<QRgb> &defaultPalette()
{
    static const std::vector<QRgb> colors = {
        qRgb(0, 0, 0),       qRgb(128, 0, 0),     qRgb(0, 128, 0),     qRgb(128, 128, 0),   qRgb(0, 0, 128),
        qRgb(128, 0, 128),   qRgb(0, 128, 128),   qRgb(192, 192, 192), qRgb(192, 220, 192), qRgb(166, 202, 240),
        qRgb(255, 251, 240), qRgb(160, 160, 164), qRgb(128, 128, 128), qRgb(255, 0, 0),     qRgb(0, 255, 0),
        qRgb(255, 255, 0),   qRgb(0, 0, 255),     qRgb(255, 0, 255),   qRgb(0, 255, 255),   qRgb(255, 255, 255),
    };
    return colors;
}

} // namespace

Dib decodePackedDib(QByteArrayView dib, bool paletteColors, const std::vector<QRgb> *palette)
{
    if (!palette)
        palette = &defaultPalette();
    Dib result;
    const ByteReader r(dib);
    if (!r.has(0, 12))
        return result;
    const quint32 headerSize = r.u32le(0);
    // The 12-byte header has a 16-bit height at offset 6, longer ones a 32-bit height at 8. The
    // direction is recorded before decoding, so it is set even when no image results.
    if (headerSize == 12) {
        result.bottomUp = r.i16le(6) > 0;
    } else if (r.has(0, 16)) {
        result.bottomUp = r.i32le(8) > 0;
    }
    // Declared out here because dib may become a view of it, and must stay valid until decodeDib
    // returns.
    QByteArray rebuilt;
    if (paletteColors && headerSize >= 40 && headerSize <= 124 && dib.size() >= 40) {
        const int bitCount = r.u16le(14);
        if (bitCount >= 1 && bitCount <= 8) {
            quint32 count = r.u32le(32);
            const quint32 most = 1u << bitCount;
            if (count == 0 || count > most)
                count = most;
            const qsizetype tableAt = qsizetype(headerSize);
            const qsizetype tableBytes = qsizetype(count) * 2;
            // Each 2-byte index becomes a 4-byte colour, so the data grows by tableBytes: 256
            // entries go from 512 to 1024 bytes. A table that does not fit leaves the DIB as it
            // was.
            if (tableAt + tableBytes <= dib.size()) {
                rebuilt.reserve(dib.size() + tableBytes);
                rebuilt.append(dib.first(tableAt));
                for (quint32 i = 0; i < count; ++i) {
                    const qsizetype at = tableAt + qsizetype(i) * 2;
                    const quint32 index = r.u16le(at);
                    // An index past the end of the palette gives black.
                    const QRgb c = palette && index < palette->size() ? (*palette)[index] : qRgb(0, 0, 0);
                    const char entry[4] = { char(qBlue(c)), char(qGreen(c)), char(qRed(c)), 0 };
                    rebuilt.append(entry, 4);
                }
                rebuilt.append(dib.sliced(tableAt + tableBytes));
                dib = rebuilt;
            }
        }
    }
    DecodeOutcome decoded = decodeDib(dib, DibLayout::Standalone);
    if (decoded.ok())
        result.image = std::move(decoded.value().image);
    else if (decoded.failure().isNoMemory())
        throw std::bad_alloc(); // a bitmap too large for the memory left is not damage
    return result;
}

void keepRowsOfBand(QByteArray &packed, qint64 scanLines)
{
    if (scanLines <= 0 || scanLines > 32768 || packed.size() < 40)
        return;
    const ByteReader r(packed);
    const quint32 compression = r.u32le(16);
    if (r.u32le(0) < 40 || (compression != 0 && compression != 3))
        return;
    // Keeps the sign, and with it the row order: 100 lines of a DIB with height -400 give -100.
    const qint32 rows = qint32(r.i32le(8) < 0 ? -scanLines : scanLines);
    for (int i = 0; i < 4; ++i) {
        packed[8 + i] = char((quint32(rows) >> (8 * i)) & 0xFF);
        packed[20 + i] = 0;
    }
}

QImage hatchTile(int hatch, QRgb color, bool opaque, QRgb background)
{
    QImage tile(8, 8, QImage::Format_ARGB32);
    // Without a background the gaps stay transparent, so what lies beneath shows through.
    tile.fill(opaque ? background : qRgba(0, 0, 0, 0));
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            bool on = false;
            switch (hatch) {
            case 0:
                on = y == 7;
                break;
            case 1:
                on = x == 7;
                break;
            case 2:
                on = x == y;
                break;
            case 3:
                on = x == 7 - y;
                break;
            case 4:
                on = y == 7 || x == 7;
                break;
            case 5:
                on = x == y || x == 7 - y;
                break;
            // Unknown hatch numbers draw the same horizontal line as 0.
            default:
                on = y == 7;
                break;
            }
            if (on)
                tile.setPixel(x, y, color);
        }
    }
    return tile;
}

} // namespace tessik::decoding::gdi
