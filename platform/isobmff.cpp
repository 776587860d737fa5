// SPDX-License-Identifier: MIT
#include "isobmff.h"

#include "bytereader.h"
#include "decodingsupport.h"
#include "exiforientation.h"

#include <algorithm>
#include <climits>
#include <utility>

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

// Calls `visit(type, start of the payload, end of the box)` for each box of the range
// [begin, end); stops at the first box that does not fit.
template<typename Visit> void forEachBox(const ByteReader &r, qint64 begin, qint64 end, Visit visit)
{
    qint64 pos = begin;
    while (pos + 8 <= end) {
        quint64 size = r.u32be(pos);
        qint64 header = 8;
        if (size == 1) {
            size = quint64(r.u32be(pos + 8)) << 32 | r.u32be(pos + 12);
            header = 16;
        } else if (size == 0) {
            size = quint64(end - pos);
        }
        if (size < quint64(header) || size > quint64(end - pos))
            return;
        visit(r.view(pos + 4, 4), pos + header, pos + qint64(size));
        pos += qint64(size);
    }
}

} // namespace

HeifProperties heifProperties(QByteArrayView bytes)
{
    const ByteReader r(bytes);
    // The payload of the first box of `type` in [begin, end), or an empty range.
    const auto child = [&r](qint64 begin, qint64 end, QByteArrayView type) {
        std::pair<qint64, qint64> found { 0, 0 };
        forEachBox(r, begin, end, [&](QByteArrayView t, qint64 from, qint64 to) {
            if (t == type && found.second == 0)
                found = { from, to };
        });
        return found;
    };
    const auto meta = child(0, r.size(), "meta");
    // "meta" is a full box: its version and flags come first.
    const auto iprp = meta.second > meta.first ? child(meta.first + 4, meta.second, "iprp") : meta;
    const auto ipco = child(iprp.first, iprp.second, "ipco");

    HeifProperties found;
    forEachBox(r, ipco.first, ipco.second, [&](QByteArrayView type, qint64 from, qint64 to) {
        if (type == "irot" || type == "imir")
            found.transformed = true;
        if (type == "ispe" && to - from >= 12) {
            // A full box too: the width and height follow its version and flags.
            const qint64 width = r.u32be(from + 4);
            const qint64 height = r.u32be(from + 8);
            // Each side is at most 2^32 - 1: their product is counted in floating point.
            const double pixels = double(width) * double(height);
            if (pixels > double(found.largestPixels)) {
                found.largestPixels = pixels >= 0x1p62 ? qint64(1) << 62 : qint64(pixels);
                found.largestSize = width <= INT_MAX && height <= INT_MAX ? QSize(int(width), int(height)) : QSize();
                found.sizeProblem = width > 0 && height > 0 ? pictureSizeProblem(width, height) : QString();
            }
        }
    });
    return found;
}

int heifExifOrientation(QByteArrayView payload)
{
    const ByteReader r(payload);
    const QByteArrayView head = r.view(0, 4);
    if (payload.startsWith("Exif") || head == QByteArrayView("II*\0", 4) || head == QByteArrayView("MM\0*", 4))
        return exifOrientation(payload);
    const qint64 offset = 4 + qint64(r.u32be(0));
    if (!r.has(offset, 0))
        return orientationAsStored;
    return exifOrientation(payload.sliced(offset));
}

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
