// SPDX-License-Identifier: MIT
#include "bitmappixels.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <vector>

namespace tessik::decoding::bitmap {

namespace {

// One colour channel given by a mask: extracts it from a pixel and widens it to 8 bits,
// v * 255 / (2^n - 1) rounded, so that the largest value is 255 whatever the width.
class Channel
{
public:
    // False when the mask's bits are not one run.
    bool setMask(quint32 mask)
    {
        // A mask of 0 counts as success and marks the channel as absent, so present() is false and
        // every pixel reads 0. After a false return m_mask is set but m_max and the table are not,
        // so the channel must not be used; decodePlain gives up at that point.
        m_mask = mask;
        if (mask == 0)
            return true;
        m_shift = std::countr_zero(mask);
        // With the lowest set bit moved to bit 0, an unbroken run is 2^n - 1 and shares no bit
        // with its successor. Mask 0x07E0 gives 0x3F & 0x40 = 0 and passes, while 0x05 & 0x06 = 4
        // is refused.
        const quint64 run = quint64(mask) >> m_shift;
        if ((run & (run + 1)) != 0)
            return false;
        m_max = run;
        m_table.clear();
        // Channels of up to 16 bits get a table with one entry per value. Wider ones leave it
        // empty, which operator() takes as the sign to compute each pixel, as a 32-bit mask would
        // need 2^32 entries.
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
    // Adding half of m_max rounds to nearest. For 5 bits, 16 gives (4080 + 15) / 31 = 132 and 31
    // gives 255. The product needs 64 bits, since a 32-bit channel value times 255 overflows 32.
    quint8 widen(quint64 v) const { return quint8((v * 255 + m_max / 2) / m_max); }

    quint32 m_mask = 0;
    int m_shift = 0;
    quint64 m_max = 1;
    std::vector<quint8> m_table;
};

// Linear light in signed 2.13 fixed point (1.0 = 8192) to an 8-bit sRGB value: the 8-bit
// value whose linear light, stored the same way, is nearest. (Encoding the linear value with
// the sRGB curve and rounding is off by one for some values, as the 13 bits lose precision.)
quint8 linearToSrgb(quint16 stored)
{
    // Built once, on the first call, for each stored value from 0 to 8192.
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
            // Both v and the entries of linear rise, so best only ever moves forward. The strict
            // comparison keeps the lower value on a tie: linear starts 0, 2, 5, so v = 1 stays at
            // 0 and v = 2 moves on to 1.
            while (best < 255 && std::abs(linear[size_t(best + 1)] - v) < std::abs(linear[size_t(best)] - v))
                ++best;
            values[size_t(v)] = quint8(best);
        }
        return values;
    }();
    // The cast restores the sign, so 0xFFFF is -1 and becomes 0; values above 1.0 become 255. The
    // clamp also keeps the index inside the table.
    return table[size_t(std::clamp<int>(qint16(stored), 0, 8192))];
}

// For alpha, which is scaled evenly without the sRGB curve: 4096 is 0.5 and gives 128.
quint8 fixedToByte(quint16 stored)
{
    const double c = std::clamp(double(qint16(stored)) / 8192.0, 0.0, 1.0);
    return quint8(std::lround(c * 255.0));
}

} // namespace

std::optional<Failure> decodePlain(const ByteReader &src, const Layout &lay, QImage &image, bool &alphaUsed)
{
    const qint64 width = lay.width;
    const qint64 height = lay.height;
    const qint64 bits = lay.bitCount;
    // Rows are padded to 32 bits: 5 pixels of 24 bits fill 15 bytes (rowBytes) and take up 16
    // (stride).
    const qint64 stride = (width * bits + 31) / 32 * 4;
    const qint64 rowBytes = (width * bits + 7) / 8;
    // The last row's padding may be missing.
    const qint64 needed = stride * (height - 1) + rowBytes;
    const qint64 available = std::max<qint64>(0, src.size() - lay.pixelPos);
    if (available < needed) {
        // Counts a row as present once its rowBytes are there, padding or not. With stride 16 and
        // rowBytes 15, 40 bytes hold (40 - 15) / 16 + 1 = 2 rows.
        const qint64 rows = available >= rowBytes ? (available - rowBytes) / stride + 1 : 0;
        return Failure::refused(
            QStringLiteral("the file is truncated (pixel data ends after %1 of %2 rows)").arg(rows).arg(height));
    }
    // Coming after the length check, this keeps a short file that declares a huge size from
    // costing memory.
    Result<QImage> allocated = allocatePicture(width, height);
    if (!allocated.ok())
        return allocated.failure();
    image = std::move(allocated).value();

    std::array<Channel, 4> channels;
    if (bits == 16 || bits == 32) {
        for (size_t i = 0; i < 4; ++i) {
            if (!channels[i].setMask(lay.masks[i]))
                return Failure::refused(QStringLiteral("the colour mask 0x%1 is not one run of bits")
                                            .arg(lay.masks[i], 8, 16, QLatin1Char('0')));
        }
    }
    // 64-bit pixels have alpha as their fourth word and use no masks. alphaSeen gathers the bits
    // of all alpha values, so it stays 0 only if every one is 0.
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
                // The leftmost pixel sits in the highest bits. With 4 bits, x = 3 starts at bit
                // 12, so it is byte 1 with shift 0, the low half.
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
                // The file stores blue, green, red.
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
                // An absent channel reads 0, which as alpha would make the picture transparent,
                // hence the fixed 255.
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
        // Every alpha is 0 here, and the colours are still intact because they are not
        // premultiplied. Setting alpha to 255 shows them, and leaves an icon's AND mask to decide
        // what is transparent.
        for (qint64 y = 0; y < height; ++y) {
            QRgb *out = rowOf(image, y);
            for (qint64 x = 0; x < width; ++x)
                out[x] |= opaqueBlack;
        }
    }
    return {};
}

QString applyAndMask(const ByteReader &src, const Layout &lay, QImage &image)
{
    const qint64 width = lay.width;
    const qint64 height = lay.height;
    const qint64 colourStride = (width * lay.bitCount + 31) / 32 * 4;
    // The mask starts after the full padding of the last colour row, which decodePlain lets a file
    // leave out.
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
            // The leftmost pixel is the highest bit: x = 10 is bit 5 of byte 1. Only alpha is
            // cleared; the colour stays.
            if ((in[x / 8] >> (7 - x % 8)) & 1)
                out[x] &= 0x00FFFFFFu;
        }
    }
    return {};
}

} // namespace tessik::decoding::bitmap
