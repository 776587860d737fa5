// SPDX-License-Identifier: MIT
#include "bytebuilders.h"

namespace tessik::test {

QByteArray dibHeader(const BitmapFields &fields, const QList<QRgb> &palette)
{
    QByteArray out;
    put32(out, fields.headerSize);
    put32(out, quint32(fields.width));
    put32(out, quint32(fields.height));
    put16(out, fields.planes);
    put16(out, fields.bitCount);
    put32(out, fields.compression);
    put32(out, 0); // image size
    put32(out, 2835); // 72 dpi
    put32(out, 2835);
    put32(out, fields.colorsUsed);
    put32(out, 0); // important colours
    if (fields.headerSize > 40) {
        for (int i = 0; i < 4; ++i)
            put32(out, i < fields.masks.size() ? fields.masks[i] : 0);
        out.resize(fields.headerSize, '\0');
    } else {
        for (quint32 mask : fields.masks)
            put32(out, mask);
    }
    for (QRgb colour : palette) {
        out.append(char(qBlue(colour)));
        out.append(char(qGreen(colour)));
        out.append(char(qRed(colour)));
        out.append('\0');
    }
    return out;
}

QByteArray bitmapFile(const BitmapFields &fields, const QList<QRgb> &palette, const QByteArray &pixels)
{
    const QByteArray dib = dibHeader(fields, palette);
    QByteArray out("BM");
    put32(out, quint32(14 + dib.size() + pixels.size()));
    put32(out, 0);
    put32(out, quint32(14 + dib.size()));
    return out + dib + pixels;
}

QByteArray iconFile(const QList<IconImageBytes> &images, quint16 type)
{
    QByteArray out;
    put16(out, 0);
    put16(out, type);
    put16(out, quint32(images.size()));
    quint32 offset = quint32(6 + 16 * images.size());
    for (const IconImageBytes &image : images) {
        out.append(char(image.directoryWidth));
        out.append(char(image.directoryHeight));
        out.append('\0'); // colours
        out.append('\0');
        put16(out, 1); // planes
        put16(out, 32); // bit count
        put32(out, quint32(image.bytes.size()));
        put32(out, offset);
        offset += quint32(image.bytes.size());
    }
    for (const IconImageBytes &image : images)
        out += image.bytes;
    return out;
}

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

} // namespace tessik::test
