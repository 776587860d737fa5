// SPDX-License-Identifier: MIT
#include "isobmff.h"

#include "bytereader.h"
#include "decodingsupport.h"
#include "exiforientation.h"

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

namespace tessik::decoding {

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

// An unsigned big-endian field of 0, 1, 2, 4 or 8 bytes; the field sizes of "iloc" are one of
// these. Any other size reads as 0 (the box is then damaged and what it points to is not read).
quint64 sizedField(const ByteReader &r, qint64 pos, int bytes)
{
    switch (bytes) {
    case 1:
        return r.u8(pos);
    case 2:
        return r.u16be(pos);
    case 4:
        return r.u32be(pos);
    case 8:
        return quint64(r.u32be(pos)) << 32 | r.u32be(pos + 4);
    default:
        return 0;
    }
}

// Item numbers of the "grid" and "iovl" items named in "iinf": pictures made from other
// pictures, whose size is written in their own data rather than in an "ispe" property.
struct DerivedItem
{
    quint32 id = 0;
    bool overlay = false; // "iovl"; else "grid"
};
std::vector<DerivedItem> derivedItems(const ByteReader &r, qint64 from, qint64 to)
{
    std::vector<DerivedItem> items;
    // A full box: version and flags, then the entry count (16 bits in version 0, else 32).
    const qint64 first = from + (r.u8(from) == 0 ? 6 : 8);
    forEachBox(r, first, to, [&](QByteArrayView type, qint64 at, qint64 end) {
        // "infe" versions 2 and 3 name the item's type: version and flags, the item number
        // (16 or 32 bits), the protection index (16 bits), then the type.
        const int version = r.u8(at);
        if (type != "infe" || version < 2)
            return;
        const qint64 idBytes = version == 2 ? 2 : 4;
        const QByteArrayView itemType = r.view(at + 4 + idBytes + 2, 4);
        if (end - at >= 4 + idBytes + 6 && (itemType == "grid" || itemType == "iovl") && items.size() < 4096)
            items.push_back({ version == 2 ? r.u16be(at + 4) : r.u32be(at + 4), itemType == "iovl" });
    });
    return items;
}

// Where the data of `item` starts, from "iloc": an offset into the file (construction method 0)
// or into "idat" (method 1); -1 when it is not found or lies elsewhere.
qint64 itemDataOffset(const ByteReader &r, qint64 from, qint64 to, quint32 item, std::pair<qint64, qint64> idat)
{
    const int version = r.u8(from);
    if (version > 2)
        return -1;
    const int offsetSize = r.u8(from + 4) >> 4;
    const int lengthSize = r.u8(from + 4) & 15;
    const int baseOffsetSize = r.u8(from + 5) >> 4;
    const int indexSize = version >= 1 ? r.u8(from + 5) & 15 : 0;
    qint64 pos = from + 6;
    const quint32 count = version < 2 ? r.u16be(pos) : r.u32be(pos);
    pos += version < 2 ? 2 : 4;
    for (quint32 i = 0; i < count && pos < to; ++i) {
        const quint32 id = version < 2 ? r.u16be(pos) : r.u32be(pos);
        pos += version < 2 ? 2 : 4;
        int method = 0;
        if (version >= 1) {
            method = r.u16be(pos) & 15;
            pos += 2;
        }
        pos += 2; // the data reference index
        const quint64 base = sizedField(r, pos, baseOffsetSize);
        pos += baseOffsetSize;
        const int extents = r.u16be(pos);
        pos += 2;
        const quint64 firstOffset = sizedField(r, pos + indexSize, offsetSize);
        if (id == item) {
            if (extents < 1 || base > quint64(INT64_MAX / 2) || firstOffset > quint64(INT64_MAX / 2))
                return -1;
            const qint64 offset = qint64(base + firstOffset);
            if (method == 0)
                return offset;
            if (method == 1 && idat.second > idat.first)
                return idat.first + offset < idat.second ? idat.first + offset : -1;
            return -1;
        }
        pos += qint64(extents) * (indexSize + offsetSize + lengthSize);
    }
    return -1;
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
    const auto size = [&found](qint64 width, qint64 height) {
        // Each side is at most 2^32 - 1: their product is counted in floating point.
        const double pixels = double(width) * double(height);
        if (pixels > double(found.largestPixels)) {
            found.largestPixels = pixels >= 0x1p62 ? qint64(1) << 62 : qint64(pixels);
            found.largestSize = width <= INT_MAX && height <= INT_MAX ? QSize(int(width), int(height)) : QSize();
            found.sizeProblem = width > 0 && height > 0 ? pictureSizeProblem(width, height) : std::nullopt;
        }
    };
    forEachBox(r, ipco.first, ipco.second, [&](QByteArrayView type, qint64 from, qint64 to) {
        if (type == "irot" || type == "imir")
            found.transformed = true;
        // A full box too: the width and height follow its version and flags.
        if (type == "ispe" && to - from >= 12)
            size(r.u32be(from + 4), r.u32be(from + 8));
    });

    // A grid or an overlay is decoded into a picture of the size its own data states, which
    // need not be the size its "ispe" says: that size counts too. Both start with a version and
    // flags byte; a grid then has its rows and columns, an overlay its fill colour (four 16-bit
    // values); then the width and the height, of 32 bits when flag 1 is set, else 16.
    if (meta.second > meta.first) {
        const auto iinf = child(meta.first + 4, meta.second, "iinf");
        const auto iloc = child(meta.first + 4, meta.second, "iloc");
        const auto idat = child(meta.first + 4, meta.second, "idat");
        for (const DerivedItem &item : derivedItems(r, iinf.first, iinf.second)) {
            const qint64 at = itemDataOffset(r, iloc.first, iloc.second, item.id, idat);
            if (at < 0)
                continue;
            const bool wide = r.u8(at + 1) & 1;
            const qint64 sides = at + (item.overlay ? 10 : 4);
            size(wide ? r.u32be(sides) : r.u16be(sides), wide ? r.u32be(sides + 4) : r.u16be(sides + 2));
        }
    }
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

} // namespace tessik::decoding
