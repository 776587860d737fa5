// SPDX-License-Identifier: MIT
#include "isobmff.h"

#include "bytereader.h"

#include <algorithm>

namespace tessik::platform {

namespace {

bool isAvifBrand(QByteArrayView brand)
{
    return brand == "avif" || brand == "avis";
}

bool isHeifBrand(QByteArrayView brand)
{
    for (const char *known : { "heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1" }) {
        if (brand == QByteArrayView(known, 4))
            return true;
    }
    return false;
}

// Box types are four letters; anything else in a damaged file is shown as '?'.
QString boxName(QByteArrayView type)
{
    QString name;
    for (const char c : type)
        name += c >= 0x20 && c < 0x7F && c != '"' ? QChar::fromLatin1(c) : QChar(u'?');
    return name;
}

} // namespace

HeifFamily heifFamilyOf(QByteArrayView bytes)
{
    const ByteReader r(bytes);
    if (r.view(4, 4) != "ftyp")
        return HeifFamily::None;
    // size, "ftyp", the major brand, its version, then the compatible brands to the box's end.
    const qint64 boxEnd = std::min<qint64>(r.u32be(0), r.size());
    if (boxEnd < 16)
        return HeifFamily::None;
    bool heif = isHeifBrand(r.view(8, 4));
    if (isAvifBrand(r.view(8, 4)))
        return HeifFamily::Avif;
    for (qint64 pos = 16; pos + 4 <= boxEnd; pos += 4) {
        const QByteArrayView brand = r.view(pos, 4);
        if (isAvifBrand(brand))
            return HeifFamily::Avif;
        heif = heif || isHeifBrand(brand);
    }
    return heif ? HeifFamily::Heif : HeifFamily::None;
}

QString isobmffTruncation(QByteArrayView bytes)
{
    const ByteReader r(bytes);
    qint64 pos = 0;
    while (pos < r.size()) {
        const qint64 left = r.size() - pos;
        const QByteArrayView type = r.view(pos + 4, 4);
        quint64 size = r.u32be(pos);
        quint64 header = 8;
        if (size == 1) {
            // A 64-bit size follows the type.
            size = left >= 16 ? quint64(r.u32be(pos + 8)) << 32 | r.u32be(pos + 12) : 0;
            header = 16;
        } else if (size == 0) {
            size = quint64(left); // the last box, running to the end of the file
        }
        if (left < qint64(header))
            return QStringLiteral("the file is truncated (it ends inside the header of a box)");
        if (size < header)
            return QStringLiteral("the file is damaged (the box \"%1\" claims %2 bytes, less than its own header)")
                .arg(boxName(type))
                .arg(size);
        if (size > quint64(left))
            return QStringLiteral("the file is truncated (the box \"%1\" claims %2 bytes, %3 are left)")
                .arg(boxName(type))
                .arg(size)
                .arg(left);
        pos += qint64(size);
    }
    return {};
}

} // namespace tessik::platform
