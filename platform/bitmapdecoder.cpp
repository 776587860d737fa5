#include "bitmapdecoder.h"

#include <QRgb>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <vector>

namespace tessik::platform {

namespace {

// The compression field's values.
constexpr quint32 compressionRgb = 0;
constexpr quint32 compressionRle8 = 1;
constexpr quint32 compressionRle4 = 2;
constexpr quint32 compressionBitfields = 3; // OS/2 2.x: Huffman 1D
constexpr quint32 compressionJpeg = 4; // OS/2 2.x: RLE24
constexpr quint32 compressionPng = 5;
constexpr quint32 compressionAlphaBitfields = 6;
constexpr quint32 compressionCmyk = 11;
constexpr quint32 compressionCmykRle8 = 12;
constexpr quint32 compressionCmykRle4 = 13;

constexpr QRgb opaqueBlack = 0xFF000000u;
constexpr qint64 fileHeaderSize = 14;

QString truncatedHeader()
{
    return QStringLiteral("the file is truncated (it ends inside the bitmap header)");
}

// Little-endian reads over the bytes of a file. Callers check has() before reading.
class ByteSource
{
public:
    explicit ByteSource(QByteArrayView bytes)
        : m_data(reinterpret_cast<const uchar *>(bytes.data()))
        , m_size(bytes.size())
    {
    }

    qint64 size() const { return m_size; }
    bool has(qint64 pos, qint64 length) const
    {
        return pos >= 0 && length >= 0 && pos <= m_size && length <= m_size - pos;
    }
    const uchar *at(qint64 pos) const { return m_data + pos; }
    quint8 u8(qint64 pos) const { return m_data[pos]; }
    quint16 u16(qint64 pos) const { return quint16(m_data[pos] | (m_data[pos + 1] << 8)); }
    quint32 u32(qint64 pos) const
    {
        return quint32(m_data[pos]) | quint32(m_data[pos + 1]) << 8 | quint32(m_data[pos + 2]) << 16
            | quint32(m_data[pos + 3]) << 24;
    }
    QByteArray copy(qint64 pos, qint64 length) const
    {
        return QByteArray(reinterpret_cast<const char *>(m_data + pos), length);
    }

private:
    const uchar *m_data;
    qint64 m_size;
};

// The fields of an info header that decoding needs, whichever of the header sizes it has.
struct InfoHeader
{
    quint32 size = 0;
    bool core = false; // OS/2 1.x (12 bytes): 16-bit sizes, 3-byte palette entries
    bool os2 = false; // OS/2 1.x or 2.x: compression 3 and 4 mean Huffman 1D and RLE24
    qint64 width = 0;
    qint64 height = 0; // as stored: negative for top-down rows
    quint32 planes = 0;
    quint32 bitCount = 0;
    quint32 compression = compressionRgb;
    quint32 imageSize = 0;
    qint64 xPixelsPerMetre = 0;
    qint64 yPixelsPerMetre = 0;
    quint32 colorsUsed = 0;
    std::array<quint32, 4> masks {}; // red, green, blue, alpha, as far as the header holds them
    int headerMaskCount = 0; // 0, 3 or 4
};

bool isWindowsHeaderSize(quint32 size)
{
    return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

// OS/2 2.x headers may stop after any field; 64 bytes is the full one.
bool isOs2v2HeaderSize(quint32 size)
{
    return size >= 16 && size <= 64 && !isWindowsHeaderSize(size);
}

bool isKnownBitCount(quint32 bitCount)
{
    switch (bitCount) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
    case 64:
        return true;
    default:
        return false;
    }
}

QString readInfoHeader(const ByteSource &src, qint64 pos, InfoHeader &h)
{
    if (!src.has(pos, 4))
        return truncatedHeader();
    h.size = src.u32(pos);
    if (h.size == 12) {
        if (!src.has(pos, 12))
            return truncatedHeader();
        h.core = true;
        h.os2 = true;
        h.width = src.u16(pos + 4);
        h.height = src.u16(pos + 6);
        h.planes = src.u16(pos + 8);
        h.bitCount = src.u16(pos + 10);
        return {};
    }
    const bool windows = isWindowsHeaderSize(h.size);
    if (!windows && !isOs2v2HeaderSize(h.size))
        return QStringLiteral("the bitmap header has an unknown size (%1 bytes)").arg(h.size);
    if (!src.has(pos, h.size))
        return truncatedHeader();
    h.os2 = !windows;
    // A field the header stops short of is 0.
    const auto field32
        = [&](qint64 offset) -> quint32 { return offset + 4 <= qint64(h.size) ? src.u32(pos + offset) : 0; };
    const auto field16
        = [&](qint64 offset) -> quint32 { return offset + 2 <= qint64(h.size) ? src.u16(pos + offset) : 0; };
    h.width = qint32(field32(4));
    h.height = qint32(field32(8));
    h.planes = field16(12);
    h.bitCount = field16(14);
    h.compression = field32(16);
    h.imageSize = field32(20);
    h.xPixelsPerMetre = qint32(field32(24));
    h.yPixelsPerMetre = qint32(field32(28));
    h.colorsUsed = field32(32);
    if (windows && h.size >= 52) {
        for (int i = 0; i < 3; ++i)
            h.masks[size_t(i)] = src.u32(pos + 40 + 4 * i);
        h.headerMaskCount = 3;
        if (h.size >= 56) {
            h.masks[3] = src.u32(pos + 52);
            h.headerMaskCount = 4;
        }
    }
    return {};
}

// One colour channel given by a mask: extracts it from a pixel and widens it to 8 bits,
// v * 255 / (2^n - 1) rounded, so that the largest value is 255 whatever the width.
class Channel
{
public:
    // False when the mask's bits are not one run.
    bool setMask(quint32 mask)
    {
        m_mask = mask;
        if (mask == 0)
            return true;
        m_shift = std::countr_zero(mask);
        const quint64 run = quint64(mask) >> m_shift;
        if ((run & (run + 1)) != 0)
            return false;
        m_max = run;
        m_table.clear();
        if (m_max < 65536) {
            m_table.resize(size_t(m_max + 1));
            for (quint64 v = 0; v <= m_max; ++v)
                m_table[size_t(v)] = widen(v);
        }
        return true;
    }

    bool present() const { return m_mask != 0; }

    quint32 operator()(quint32 pixel) const
    {
        if (m_mask == 0)
            return 0;
        const quint64 v = (pixel & m_mask) >> m_shift;
        return m_table.empty() ? widen(v) : m_table[size_t(v)];
    }

private:
    quint8 widen(quint64 v) const { return quint8((v * 255 + m_max / 2) / m_max); }

    quint32 m_mask = 0;
    int m_shift = 0;
    quint64 m_max = 1;
    std::vector<quint8> m_table;
};

enum class Coding { Plain, Rle4, Rle8, Rle24, EmbeddedJpeg, EmbeddedPng };

// Everything decodeInfo works out before touching the pixels.
struct Layout
{
    Coding coding = Coding::Plain;
    qint64 width = 0;
    qint64 height = 0;
    bool topDown = false;
    int bitCount = 0;
    std::array<quint32, 4> masks {};
    std::array<QRgb, 256> palette {};
    // An alpha channel that is 0 in every pixel is dropped (the picture is opaque): for 32-bit
    // pixels whose alpha only a V4/V5 header names, and for icons (which then use their mask).
    bool dropsEmptyAlpha = false;
    qint64 pixelPos = 0;
    qint64 embeddedSize = 0; // for EmbeddedJpeg/EmbeddedPng: bytes from pixelPos
};

QString codingOf(const InfoHeader &h, bool icon, Coding &coding)
{
    const quint32 bits = h.bitCount;
    const auto wrongBits = [&](const char *what) {
        return QStringLiteral("the header combines %1 compression with %2 bits a pixel")
            .arg(QLatin1String(what))
            .arg(bits);
    };
    switch (h.compression) {
    case compressionRgb:
        coding = Coding::Plain;
        break;
    case compressionRle8:
        if (bits != 8)
            return wrongBits("RLE8");
        coding = Coding::Rle8;
        break;
    case compressionRle4:
        if (bits != 4)
            return wrongBits("RLE4");
        coding = Coding::Rle4;
        break;
    case compressionBitfields:
        if (h.os2)
            return QStringLiteral("it uses OS/2 Huffman 1D compression, which Tessik cannot read");
        if (bits != 16 && bits != 32)
            return wrongBits("bit-field");
        coding = Coding::Plain;
        break;
    case compressionJpeg:
        if (h.os2) {
            if (bits != 24)
                return wrongBits("RLE24");
            coding = Coding::Rle24;
        } else {
            coding = Coding::EmbeddedJpeg;
        }
        break;
    case compressionPng:
        if (h.os2)
            return QStringLiteral("it uses an unknown compression (%1)").arg(h.compression);
        coding = Coding::EmbeddedPng;
        break;
    case compressionAlphaBitfields:
        if (h.os2)
            return QStringLiteral("it uses an unknown compression (%1)").arg(h.compression);
        if (bits != 16 && bits != 32)
            return wrongBits("bit-field");
        coding = Coding::Plain;
        break;
    case compressionCmyk:
    case compressionCmykRle8:
    case compressionCmykRle4:
        return QStringLiteral("it uses CMYK compression (%1), which Tessik cannot read").arg(h.compression);
    default:
        return QStringLiteral("it uses an unknown compression (%1)").arg(h.compression);
    }
    const bool embedded = coding == Coding::EmbeddedJpeg || coding == Coding::EmbeddedPng;
    if (!embedded && !isKnownBitCount(bits))
        return QStringLiteral("the header gives %1 bits a pixel, which no bitmap uses").arg(bits);
    if (icon && coding != Coding::Plain)
        return QStringLiteral("the icon image is compressed (compression %1), which icons do not allow")
            .arg(h.compression);
    if (icon && bits == 64)
        return QStringLiteral("the icon image has 64 bits a pixel, which icons do not allow");
    return {};
}

// Works out the coding, size, masks, palette and where the pixels start. `pixelOffset` is the
// file header's offset of the pixels, or -1 when they follow the palette.
QString layOut(const ByteSource &src, qint64 infoPos, qint64 pixelOffset, DibLayout dibLayout, Layout &out)
{
    const bool icon = dibLayout == DibLayout::IconImage;
    InfoHeader h;
    QString problem = readInfoHeader(src, infoPos, h);
    if (!problem.isEmpty())
        return problem;
    if (h.planes != 1)
        return QStringLiteral("the header gives %1 colour planes; a bitmap has 1").arg(h.planes);
    problem = codingOf(h, icon, out.coding);
    if (!problem.isEmpty())
        return problem;

    if (h.width < 0)
        return QStringLiteral("the header gives a negative width (%1)").arg(h.width);
    out.width = h.width;
    out.topDown = h.height < 0;
    out.height = out.topDown ? -h.height : h.height;
    if (icon)
        out.height /= 2;
    out.bitCount = int(h.bitCount);
    const bool runLength = out.coding == Coding::Rle4 || out.coding == Coding::Rle8 || out.coding == Coding::Rle24;
    if (runLength && out.topDown)
        return QStringLiteral("the header marks a run-length bitmap as top-down, which is not allowed");
    const bool embedded = out.coding == Coding::EmbeddedJpeg || out.coding == Coding::EmbeddedPng;
    if (!embedded) {
        problem = pictureSizeProblem(out.width, out.height);
        if (!problem.isEmpty())
            return problem;
    }
    // Colour masks: inside a 52-byte or larger Windows header, otherwise after a 40-byte one.
    qint64 after = infoPos + h.size;
    if (out.coding == Coding::Plain && (out.bitCount == 16 || out.bitCount == 32)) {
        if (h.compression == compressionBitfields || h.compression == compressionAlphaBitfields) {
            const int wanted = h.compression == compressionAlphaBitfields ? 4 : 3;
            if (h.headerMaskCount >= 3) {
                out.masks = h.masks;
                if (h.headerMaskCount < 4)
                    out.masks[3] = 0;
            } else {
                if (!src.has(after, 4 * wanted))
                    return QStringLiteral("the file is truncated (it ends inside the colour masks)");
                for (int i = 0; i < wanted; ++i)
                    out.masks[size_t(i)] = src.u32(after + 4 * i);
                after += 4 * wanted;
            }
        } else if (out.bitCount == 16) {
            out.masks = { 0x7C00, 0x03E0, 0x001F, 0 };
        } else {
            // The fourth byte is padding, except inside an icon, or where a V4/V5 header names
            // an alpha mask.
            quint32 alpha = 0;
            if (icon)
                alpha = 0xFF000000u;
            else if (h.headerMaskCount == 4)
                alpha = h.masks[3] & 0xFF000000u;
            out.masks = { 0x00FF0000, 0x0000FF00, 0x000000FF, alpha };
            out.dropsEmptyAlpha = true;
        }
    }
    if (icon)
        out.dropsEmptyAlpha = true;

    // The palette.
    const qint64 entrySize = h.core ? 3 : 4;
    const bool indexed = out.bitCount >= 1 && out.bitCount <= 8 && !embedded;
    const qint64 maxColours = indexed ? qint64(1) << out.bitCount : 0;
    qint64 declared = h.colorsUsed;
    if (indexed && declared == 0)
        declared = maxColours;
    const qint64 paletteBytes = declared * entrySize;
    const bool paletteFits = src.has(after, paletteBytes);
    if (indexed && declared > maxColours && !paletteFits)
        return QStringLiteral("the header claims a palette of %1 colours, more than the file holds").arg(declared);
    if (!indexed && pixelOffset < after && !paletteFits)
        return QStringLiteral("the header claims a palette of %1 colours, more than the file holds").arg(declared);

    qint64 usable = declared;
    if (pixelOffset >= after) {
        out.pixelPos = pixelOffset;
        usable = std::min(declared, (pixelOffset - after) / entrySize);
    } else {
        out.pixelPos = after + paletteBytes;
    }
    out.palette.fill(opaqueBlack);
    if (indexed) {
        const qint64 count = std::min(usable, maxColours);
        if (!src.has(after, count * entrySize)) {
            return QStringLiteral("the file is truncated (the palette ends after %1 of %2 colours)")
                .arg(std::max<qint64>(0, src.size() - after) / entrySize)
                .arg(count);
        }
        for (qint64 i = 0; i < count; ++i) {
            const qint64 p = after + i * entrySize;
            out.palette[size_t(i)] = qRgb(src.u8(p + 2), src.u8(p + 1), src.u8(p));
        }
    }

    // The size field of the pixel data is often wrong, so it is not trusted: the pixels
    // themselves show whether the file is complete. Only an embedded picture is cut to it.
    const qint64 rest = std::max<qint64>(0, src.size() - out.pixelPos);
    if (embedded)
        out.embeddedSize = h.imageSize != 0 ? std::min<qint64>(h.imageSize, rest) : rest;
    return {};
}

QRgb *rowOf(QImage &image, qint64 y)
{
    return reinterpret_cast<QRgb *>(image.scanLine(int(y)));
}

// Linear light in signed 2.13 fixed point (1.0 = 8192) to an 8-bit sRGB value: the 8-bit
// value whose linear light, stored the same way, is nearest. (Encoding the linear value with
// the sRGB curve and rounding is off by one for some values, as the 13 bits lose precision.)
quint8 linearToSrgb(quint16 stored)
{
    static const std::array<quint8, 8193> table = [] {
        std::array<int, 256> linear {};
        for (int i = 0; i < 256; ++i) {
            const double s = i / 255.0;
            const double l = s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
            linear[size_t(i)] = int(std::lround(l * 8192.0));
        }
        std::array<quint8, 8193> values {};
        int best = 0;
        for (int v = 0; v <= 8192; ++v) {
            while (best < 255 && std::abs(linear[size_t(best + 1)] - v) < std::abs(linear[size_t(best)] - v))
                ++best;
            values[size_t(v)] = quint8(best);
        }
        return values;
    }();
    return table[size_t(std::clamp<int>(qint16(stored), 0, 8192))];
}

quint8 fixedToByte(quint16 stored)
{
    const double c = std::clamp(double(qint16(stored)) / 8192.0, 0.0, 1.0);
    return quint8(std::lround(c * 255.0));
}

// Decodes uncompressed rows. Sets `alphaUsed` when the picture keeps an alpha channel.
QString decodePlain(const ByteSource &src, const Layout &lay, QImage &image, bool &alphaUsed)
{
    const qint64 width = lay.width;
    const qint64 height = lay.height;
    const qint64 bits = lay.bitCount;
    const qint64 stride = (width * bits + 31) / 32 * 4;
    const qint64 rowBytes = (width * bits + 7) / 8;
    // The last row's padding may be missing.
    const qint64 needed = stride * (height - 1) + rowBytes;
    const qint64 available = std::max<qint64>(0, src.size() - lay.pixelPos);
    if (available < needed) {
        const qint64 rows = available >= rowBytes ? (available - rowBytes) / stride + 1 : 0;
        return QStringLiteral("the file is truncated (pixel data ends after %1 of %2 rows)").arg(rows).arg(height);
    }
    QString problem = allocatePicture(width, height, image);
    if (!problem.isEmpty())
        return problem;

    std::array<Channel, 4> channels;
    if (bits == 16 || bits == 32) {
        for (size_t i = 0; i < 4; ++i) {
            if (!channels[i].setMask(lay.masks[i]))
                return QStringLiteral("the colour mask 0x%1 is not one run of bits")
                    .arg(lay.masks[i], 8, 16, QLatin1Char('0'));
        }
    }
    const bool hasAlpha = ((bits == 16 || bits == 32) && channels[3].present()) || bits == 64;
    quint32 alphaSeen = 0;

    for (qint64 r = 0; r < height; ++r) {
        const uchar *in = src.at(lay.pixelPos + r * stride);
        QRgb *out = rowOf(image, lay.topDown ? r : height - 1 - r);
        switch (bits) {
        case 1:
        case 2:
        case 4: {
            const int b = int(bits);
            const int valueMask = (1 << b) - 1;
            for (qint64 x = 0; x < width; ++x) {
                const qint64 bitPos = x * b;
                const int shift = 8 - b - int(bitPos % 8);
                out[x] = lay.palette[size_t((in[bitPos / 8] >> shift) & valueMask)];
            }
            break;
        }
        case 8:
            for (qint64 x = 0; x < width; ++x)
                out[x] = lay.palette[in[x]];
            break;
        case 24:
            for (qint64 x = 0; x < width; ++x) {
                const uchar *p = in + 3 * x;
                out[x] = qRgb(p[2], p[1], p[0]);
            }
            break;
        case 16:
        case 32:
            for (qint64 x = 0; x < width; ++x) {
                quint32 v;
                if (bits == 16) {
                    v = quint32(in[2 * x]) | quint32(in[2 * x + 1]) << 8;
                } else {
                    const uchar *p = in + 4 * x;
                    v = quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
                }
                const quint32 a = hasAlpha ? channels[3](v) : 255;
                alphaSeen |= a;
                out[x] = qRgba(int(channels[0](v)), int(channels[1](v)), int(channels[2](v)), int(a));
            }
            break;
        case 64:
            for (qint64 x = 0; x < width; ++x) {
                const uchar *p = in + 8 * x;
                const auto word = [p](int i) { return quint16(p[2 * i] | (p[2 * i + 1] << 8)); };
                const quint8 a = fixedToByte(word(3));
                alphaSeen |= a;
                out[x] = qRgba(linearToSrgb(word(2)), linearToSrgb(word(1)), linearToSrgb(word(0)), a);
            }
            break;
        default:
            break;
        }
    }

    alphaUsed = hasAlpha && (alphaSeen != 0 || !lay.dropsEmptyAlpha);
    if (hasAlpha && !alphaUsed) {
        for (qint64 y = 0; y < height; ++y) {
            QRgb *out = rowOf(image, y);
            for (qint64 x = 0; x < width; ++x)
                out[x] |= opaqueBlack;
        }
    }
    return {};
}

// Decodes RLE4, RLE8 and OS/2 RLE24 data, bottom-up. Pixels the data skips stay opaque black.
// Some writers (ImageMagick) encode each row's padding too: data may reach as far as the
// padded row of an uncompressed bitmap would, and what lies past the width is dropped.
QString decodeRunLength(const ByteSource &src, const Layout &lay, QImage &image)
{
    QString problem = allocatePicture(lay.width, lay.height, image);
    if (!problem.isEmpty())
        return problem;
    image.fill(opaqueBlack);

    const qint64 width = lay.width;
    const qint64 height = lay.height;
    const qint64 paddedWidth = (width * lay.bitCount + 31) / 32 * 32 / lay.bitCount;
    const auto &palette = lay.palette;
    const auto endedEarly = [&](qint64 rowsDone) {
        return QStringLiteral("the file is truncated (the run-length data ends after %1 of %2 rows)")
            .arg(std::min(rowsDone, height))
            .arg(height);
    };
    const auto checkRun = [&](qint64 x, qint64 y, qint64 count) -> QString {
        if (y >= height)
            return QStringLiteral("the run-length data goes on past the last row");
        if (x + count > paddedWidth)
            return QStringLiteral("the run-length data runs past the end of row %1").arg(y + 1);
        return {};
    };
    // How many of `count` pixels from x lie inside the picture.
    const auto visible = [&](qint64 x, qint64 count) { return std::clamp<qint64>(width - x, 0, count); };

    qint64 pos = lay.pixelPos;
    qint64 x = 0;
    qint64 y = 0; // counted from the bottom row
    // Every step consumes at least two bytes, so the loop ends with the data.
    for (;;) {
        if (!src.has(pos, 2))
            return y >= height ? QString() : endedEarly(y);
        const quint32 count = src.u8(pos);
        const quint32 code = src.u8(pos + 1);
        pos += 2;
        if (count > 0) {
            // A run of one value (RLE4: two alternating values).
            problem = checkRun(x, y, count);
            if (!problem.isEmpty())
                return problem;
            QRgb *out = rowOf(image, height - 1 - y) + std::min(x, width);
            const qint64 shown = visible(x, count);
            if (lay.coding == Coding::Rle8) {
                std::fill(out, out + shown, palette[code]);
            } else if (lay.coding == Coding::Rle4) {
                const QRgb pair[2] = { palette[code >> 4], palette[code & 0x0F] };
                for (qint64 i = 0; i < shown; ++i)
                    out[i] = pair[i & 1];
            } else {
                if (!src.has(pos, 2))
                    return endedEarly(y);
                const QRgb colour = qRgb(src.u8(pos + 1), src.u8(pos), int(code));
                pos += 2;
                std::fill(out, out + shown, colour);
            }
            x += count;
        } else if (code == 0) { // end of line
            x = 0;
            ++y;
        } else if (code == 1) { // end of picture
            return {};
        } else if (code == 2) { // move right and up
            if (!src.has(pos, 2))
                return endedEarly(y);
            x += src.u8(pos);
            y += src.u8(pos + 1);
            pos += 2;
            if (x > paddedWidth || y > height)
                return QStringLiteral("the run-length data moves past the edge of the picture");
        } else { // `code` values stored as they are, padded to a 16-bit boundary
            const qint64 n = code;
            const qint64 bytes = lay.coding == Coding::Rle8 ? n : lay.coding == Coding::Rle4 ? (n + 1) / 2 : 3 * n;
            if (!src.has(pos, bytes))
                return endedEarly(y);
            problem = checkRun(x, y, n);
            if (!problem.isEmpty())
                return problem;
            QRgb *out = rowOf(image, height - 1 - y) + std::min(x, width);
            const uchar *in = src.at(pos);
            const qint64 shown = visible(x, n);
            for (qint64 i = 0; i < shown; ++i) {
                if (lay.coding == Coding::Rle8)
                    out[i] = palette[in[i]];
                else if (lay.coding == Coding::Rle4)
                    out[i] = palette[(i & 1) ? (in[i / 2] & 0x0F) : (in[i / 2] >> 4)];
                else
                    out[i] = qRgb(in[3 * i + 2], in[3 * i + 1], in[3 * i]);
            }
            pos += bytes + (bytes & 1);
            x += n;
        }
    }
}

// Clears the alpha of every pixel whose AND-mask bit is 1. The mask follows the colour pixels
// in the same row order.
QString applyAndMask(const ByteSource &src, const Layout &lay, QImage &image)
{
    const qint64 width = lay.width;
    const qint64 height = lay.height;
    const qint64 colourStride = (width * lay.bitCount + 31) / 32 * 4;
    const qint64 maskPos = lay.pixelPos + colourStride * height;
    const qint64 stride = (width + 31) / 32 * 4;
    const qint64 rowBytes = (width + 7) / 8;
    const qint64 available = std::max<qint64>(0, src.size() - maskPos);
    if (available < stride * (height - 1) + rowBytes) {
        const qint64 rows = available >= rowBytes ? (available - rowBytes) / stride + 1 : 0;
        return QStringLiteral("the icon image is truncated (its transparency mask ends after %1 of %2 rows)")
            .arg(rows)
            .arg(height);
    }
    for (qint64 r = 0; r < height; ++r) {
        const uchar *in = src.at(maskPos + r * stride);
        QRgb *out = rowOf(image, lay.topDown ? r : height - 1 - r);
        for (qint64 x = 0; x < width; ++x) {
            if ((in[x / 8] >> (7 - x % 8)) & 1)
                out[x] &= 0x00FFFFFFu;
        }
    }
    return {};
}

DecodeOutcome decodeInfo(const ByteSource &src, qint64 infoPos, qint64 pixelOffset, DibLayout dibLayout)
{
    Layout lay;
    QString problem = layOut(src, infoPos, pixelOffset, dibLayout, lay);
    if (!problem.isEmpty())
        return DecodeOutcome::failure(problem);

    QImage image;
    switch (lay.coding) {
    case Coding::EmbeddedJpeg:
    case Coding::EmbeddedPng: {
        const bool jpeg = lay.coding == Coding::EmbeddedJpeg;
        if (lay.embeddedSize == 0)
            return DecodeOutcome::failure(QStringLiteral("the file is truncated (the %1 picture inside it is missing)")
                                              .arg(QLatin1String(jpeg ? "JPEG" : "PNG")));
        return decodeWithQtReader(src.copy(lay.pixelPos, lay.embeddedSize), jpeg ? "jpeg" : "png");
    }
    case Coding::Rle4:
    case Coding::Rle8:
    case Coding::Rle24:
        problem = decodeRunLength(src, lay, image);
        break;
    case Coding::Plain: {
        bool alphaUsed = false;
        problem = decodePlain(src, lay, image, alphaUsed);
        if (problem.isEmpty() && dibLayout == DibLayout::IconImage && !alphaUsed)
            problem = applyAndMask(src, lay, image);
        break;
    }
    }
    if (!problem.isEmpty())
        return DecodeOutcome::failure(problem);
    return DecodeOutcome::success(image);
}

} // namespace

DecodeOutcome decodeBitmapFile(QByteArrayView file)
{
    const ByteSource src(file);
    qint64 base = 0;
    if (src.has(0, 2) && src.u8(0) == 'B' && src.u8(1) == 'A') {
        // An OS/2 bitmap array: a 14-byte array header, then the first picture's own file
        // header. Offsets in it count from the start of the file.
        if (!src.has(fileHeaderSize, 2))
            return DecodeOutcome::failure(truncatedHeader());
        if (src.u8(fileHeaderSize) != 'B' || src.u8(fileHeaderSize + 1) != 'M')
            return DecodeOutcome::failure(
                QStringLiteral("it is an OS/2 bitmap array whose first picture is an icon or pointer, "
                               "which Tessik cannot read"));
        base = fileHeaderSize;
    }
    if (!src.has(base, fileHeaderSize) || src.u8(base) != 'B' || src.u8(base + 1) != 'M')
        return DecodeOutcome::failure(src.has(base, 2) ? QStringLiteral("it is not a bitmap file") : truncatedHeader());
    // The file size field is often wrong, so it is not used: the pixels show whether the file
    // is complete.
    return decodeInfo(src, base + fileHeaderSize, src.u32(base + 10), DibLayout::Standalone);
}

DecodeOutcome decodeDib(QByteArrayView dib, DibLayout layout)
{
    return decodeInfo(ByteSource(dib), 0, -1, layout);
}

bool looksLikeDib(QByteArrayView data)
{
    const ByteSource src(data);
    InfoHeader h;
    if (!readInfoHeader(src, 0, h).isEmpty())
        return false;
    if (h.planes != 1)
        return false;
    const bool embedded = !h.os2 && (h.compression == compressionJpeg || h.compression == compressionPng);
    return isKnownBitCount(h.bitCount) || (embedded && h.bitCount == 0);
}

DibSummary summariseDib(QByteArrayView dib, DibLayout layout)
{
    const ByteSource src(dib);
    InfoHeader h;
    DibSummary summary;
    if (!readInfoHeader(src, 0, h).isEmpty())
        return summary;
    summary.valid = true;
    summary.width = h.width;
    summary.height = h.height < 0 ? -h.height : h.height;
    if (layout == DibLayout::IconImage)
        summary.height /= 2;
    summary.bitCount = int(h.bitCount);
    return summary;
}

} // namespace tessik::platform
