#include "wmfbitmaps.h"

#include "bitmapdecoder.h"

#include <QByteArray>

namespace tessik::platform::wmf {

QImage decodeBitmap16(QByteArrayView b, QRgb zero, QRgb one)
{
    if (b.size() < 10)
        return {};
    const auto word = [&b](qsizetype i) { return int(qint16(quint16(quint8(b[i]) | quint8(b[i + 1]) << 8))); };
    const int width = word(2);
    const int height = word(4);
    const int widthBytes = word(6);
    const int planes = quint8(b[8]);
    const int bitsPixel = quint8(b[9]);
    if (width <= 0 || height <= 0 || planes != 1 || width > 32768 || height > 32768)
        return {};
    if (qint64(width) * height > qint64(16384) * 16384)
        return {};
    if (bitsPixel != 1 && bitsPixel != 16 && bitsPixel != 24 && bitsPixel != 32)
        return {};
    if (qint64(widthBytes) < (qint64(width) * bitsPixel + 7) / 8)
        return {};
    const QByteArrayView bits = b.sliced(10);
    if (qint64(widthBytes) * height > bits.size())
        return {};
    QImage image(width, height, QImage::Format_ARGB32);
    if (image.isNull())
        return {};
    for (int y = 0; y < height; ++y) {
        const auto *row = reinterpret_cast<const uchar *>(bits.data()) + qsizetype(y) * widthBytes;
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            if (bitsPixel == 1) {
                out[x] = (row[x / 8] >> (7 - x % 8)) & 1 ? one : zero;
            } else if (bitsPixel == 16) { // 5-5-5, little-endian, each channel widened to 8 bits
                const unsigned v = unsigned(row[2 * x]) | unsigned(row[2 * x + 1]) << 8;
                const auto widen = [](unsigned c) { return int((c << 3) | (c >> 2)); };
                out[x] = qRgb(widen((v >> 10) & 31), widen((v >> 5) & 31), widen(v & 31));
            } else {
                const uchar *px = row + qsizetype(x) * (bitsPixel / 8);
                out[x] = qRgb(px[2], px[1], px[0]);
            }
        }
    }
    return image;
}

Dib decodePackedDib(QByteArrayView dib, bool paletteColors, const std::vector<QRgb> *palette)
{
    Dib result;
    if (dib.size() < 12)
        return result;
    const auto u32 = [&dib](qsizetype i) {
        return quint32(quint8(dib[i])) | quint32(quint8(dib[i + 1])) << 8 | quint32(quint8(dib[i + 2])) << 16
            | quint32(quint8(dib[i + 3])) << 24;
    };
    const quint32 headerSize = u32(0);
    if (headerSize == 12) {
        result.bottomUp = qint16(quint16(quint8(dib[6]) | quint8(dib[7]) << 8)) > 0;
    } else if (dib.size() >= 16) {
        result.bottomUp = qint32(u32(8)) > 0;
    }
    QByteArray rebuilt;
    if (paletteColors && headerSize >= 40 && headerSize <= 124 && dib.size() >= 40) {
        const int bitCount = quint8(dib[14]) | quint8(dib[15]) << 8;
        if (bitCount >= 1 && bitCount <= 8) {
            quint32 count = u32(32);
            const quint32 most = 1u << bitCount;
            if (count == 0 || count > most)
                count = most;
            const qsizetype tableAt = qsizetype(headerSize);
            const qsizetype tableBytes = qsizetype(count) * 2;
            if (tableAt + tableBytes <= dib.size()) {
                rebuilt.reserve(dib.size() + tableBytes);
                rebuilt.append(dib.first(tableAt));
                for (quint32 i = 0; i < count; ++i) {
                    const qsizetype at = tableAt + qsizetype(i) * 2;
                    const quint32 index = quint32(quint8(dib[at])) | quint32(quint8(dib[at + 1])) << 8;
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
        result.image = std::move(decoded.image);
    return result;
}

BlitOp blitOp(quint32 rop)
{
    switch (rop) {
    case 0x00CC0020:
        return { BlitOp::Source, QPainter::CompositionMode_SourceOver, 0 };
    case 0x00EE0086:
        return { BlitOp::Source, QPainter::RasterOp_SourceOrDestination, 0 };
    case 0x008800C6:
        return { BlitOp::Source, QPainter::RasterOp_SourceAndDestination, 0 };
    case 0x00660046:
        return { BlitOp::Source, QPainter::RasterOp_SourceXorDestination, 0 };
    case 0x00440328:
        return { BlitOp::Source, QPainter::RasterOp_SourceAndNotDestination, 0 };
    case 0x00330008:
        return { BlitOp::Source, QPainter::RasterOp_NotSource, 0 };
    case 0x001100A6:
        return { BlitOp::Source, QPainter::RasterOp_NotSourceAndNotDestination, 0 };
    case 0x00BB0226:
        return { BlitOp::Source, QPainter::RasterOp_NotSourceOrDestination, 0 };
    case 0x00C000CA:
        return { BlitOp::Source, QPainter::CompositionMode_SourceOver, 0 }; // MERGECOPY, approximated
    case 0x00F00021:
        return { BlitOp::Pattern, QPainter::CompositionMode_SourceOver, 0 };
    case 0x005A0049:
        return { BlitOp::Pattern, QPainter::RasterOp_SourceXorDestination, 0 };
    case 0x00FB0A09:
        return { BlitOp::Pattern, QPainter::CompositionMode_SourceOver, 0 }; // PATPAINT, approximated
    case 0x00550009:
        return { BlitOp::Destination, QPainter::RasterOp_NotDestination, 0 };
    case 0x00000042:
        return { BlitOp::Fill, QPainter::CompositionMode_SourceOver, qRgb(0, 0, 0) };
    case 0x00FF0062:
        return { BlitOp::Fill, QPainter::CompositionMode_SourceOver, qRgb(255, 255, 255) };
    case 0x00AA0029:
        return { BlitOp::Destination, QPainter::CompositionMode_DestinationOver, 0 }; // D: nothing
    default:
        break;
    }
    // Unknown codes: classify by the operands the operation index uses.
    const quint32 r = (rop >> 16) & 0xFF;
    const bool usesSource = (r & 0x33) != ((r & 0xCC) >> 2);
    const bool usesPattern = (r & 0x0F) != (r >> 4);
    if (usesSource)
        return { BlitOp::Source, QPainter::CompositionMode_SourceOver, 0 };
    if (usesPattern)
        return { BlitOp::Pattern, QPainter::CompositionMode_SourceOver, 0 };
    return { BlitOp::Destination, QPainter::RasterOp_NotDestination, 0 };
}

QImage hatchTile(int hatch, QRgb color, bool opaque, QRgb background)
{
    QImage tile(8, 8, QImage::Format_ARGB32);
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

} // namespace tessik::platform::wmf
