// SPDX-License-Identifier: MIT
// The EMF+ object table: object records put together when continued, and read into pens,
// fonts, string formats, paths and regions (brushes and images have files of their own).

#include "objects.h"

#include "records.h"

#include <algorithm>

namespace tessik::decoding::emfplus {

namespace {

std::optional<Font> readFont(const ByteReader &r)
{
    if (!r.has(0, 24))
        return std::nullopt;
    Font f;
    f.emSize = finiteAt(r, 4);
    f.unit = int(r.u32le(8));
    f.style = r.i32le(12);
    // The length counts 16-bit characters, not bytes. The name is cut at 64 characters, at a null
    // character or where the data ends, and what was read until then is kept.
    const quint32 length = std::min<quint32>(r.u32le(20), 64);
    for (quint32 i = 0; i < length && r.has(24 + 2 * i, 2); ++i) {
        const quint16 c = r.u16le(24 + 2 * i);
        if (c == 0)
            break;
        f.family.append(QChar(c));
    }
    return f;
}

std::optional<StringFormat> readStringFormat(const ByteReader &r)
{
    if (!r.has(0, 20))
        return std::nullopt;
    StringFormat s;
    s.flags = r.u32le(4);
    // Read as unsigned, so values above 2 and negative ones alike become 2.
    s.align = int(std::min<quint32>(r.u32le(12), 2));
    s.lineAlign = int(std::min<quint32>(r.u32le(16), 2));
    // The margins need 44 bytes in all; a shorter object is still accepted and keeps
    // StringFormat's own defaults.
    if (r.has(36, 8)) {
        s.leadingMargin = std::clamp(finiteAt(r, 36), 0.0, 10.0);
        s.trailingMargin = std::clamp(finiteAt(r, 40), 0.0, 10.0);
    }
    return s;
}

} // namespace

// After the fixed 20 bytes come optional fields, present when their flag is set, in the order of
// the flag bits, and the brush comes last. Each present field must move `pos` by its exact size
// even when its value is not used, or the later fields and the brush are read from the wrong
// place.
std::optional<Pen> readPen(const ByteReader &r, qint64 at, qint64 end, const ObjectLimits &limits)
{
    end = std::min(end, r.size());
    if (at + 20 > end)
        return std::nullopt;
    Pen pen;
    const quint32 flags = r.u32le(at + 8);
    pen.unit = int(r.u32le(at + 12));
    pen.width = std::abs(finiteAt(r, at + 16));
    qint64 pos = at + 20;
    const auto need = [&](qint64 n) { return n >= 0 && pos + n <= end; };
    if (flags & 0x0001) {
        if (!need(24))
            return std::nullopt;
        const QTransform t(finiteAt(r, pos), finiteAt(r, pos + 4), finiteAt(r, pos + 8), finiteAt(r, pos + 12),
                           finiteAt(r, pos + 16), finiteAt(r, pos + 20));
        // A transform that cannot be inverted is ignored and the pen keeps its default; its 24
        // bytes are passed over either way.
        if (t.isInvertible())
            pen.transform = t;
        pos += 24;
    }
    // Handles one optional 4-byte field. False means only that the field is announced but its
    // bytes are not there; a clear flag is a success that leaves `pos` alone.
    const auto word = [&](quint32 bit, auto apply) {
        if (!(flags & bit))
            return true;
        if (!need(4))
            return false;
        apply(pos);
        pos += 4;
        return true;
    };
    // The order of these calls is the order of the fields in the data. With the flags 0x0022 the
    // start cap is at `pos` and the style 4 bytes after it. The empty functions pass over fields
    // the pen does not use.
    if (!word(0x0002, [&](qint64 p) { pen.startCap = r.i32le(p); })
        || !word(0x0004, [&](qint64 p) { pen.endCap = r.i32le(p); })
        || !word(0x0008, [&](qint64 p) { pen.join = r.i32le(p); })
        || !word(0x0010, [&](qint64 p) { pen.miterLimit = std::clamp(finiteAt(r, p), 1.0, 100.0); })
        || !word(0x0020, [&](qint64 p) { pen.style = r.i32le(p); }) || !word(0x0040, [](qint64) {})
        || !word(0x0080, [](qint64) {}))
        return std::nullopt;
    if (flags & 0x0100) {
        if (!need(4))
            return std::nullopt;
        const quint32 n = r.u32le(pos);
        pos += 4;
        if (!need(qint64(n) * 4))
            return std::nullopt;
        // At most 64 dashes are kept, each at least 0.01 long so that a pattern always advances;
        // `pos` then moves past all n of them.
        for (quint32 i = 0; i < n && i < 64; ++i) {
            const double d = finiteAt(r, pos + 4 * i);
            pen.dashes.push_back(std::clamp(d, 0.01, 1000.0));
        }
        pos += qint64(n) * 4;
    }
    if (!word(0x0200, [](qint64) {}))
        return std::nullopt;
    // A compound line and custom caps are drawn as the plain line: passed over.
    for (const quint32 bit : { 0x0400u, 0x0800u, 0x1000u }) {
        if (!(flags & bit))
            continue;
        if (!need(4))
            return std::nullopt;
        const qint64 n = r.u32le(pos);
        pos += 4;
        // The compound line gives a count of 4-byte numbers, the caps a size in bytes: n = 3 means
        // 12 bytes for the first and 3 for the others.
        const qint64 bytes = bit == 0x0400 ? n * 4 : n;
        if (!need(bytes))
            return std::nullopt;
        pos += bytes;
    }
    std::optional<Brush> brush = readBrush(r, pos, end, limits);
    if (!brush)
        return std::nullopt;
    pen.brush = std::move(*brush);
    return pen;
}

// Stores one object record. A record with the continued flag is only gathered into m_pending; the
// first one without it, for the same slot and type, completes the object and has it read. False
// means that the record left no usable object or part.
bool ObjectTable::take(quint16 flags, const ByteReader &data)
{
    // The low byte is the slot and the next seven bits are the type: 0x0205 is slot 5, type 2.
    const int id = flags & 0xFF;
    const int type = (flags >> 8) & 0x7F;
    if (id >= objectSlots)
        return false;
    if (flags & flag::continued) {
        // The first record of those carrying one object gives its whole size; each takes a
        // part of it. The size is only a bound: nothing is set aside for it.
        const qint64 declared = data.u32le(0);
        const QByteArrayView part = data.view(4, data.size() - 4);
        if (m_pending.id != id || m_pending.type != type) {
            // Only one object can be gathered at a time. Starting another gives up the unfinished
            // one, and its slot is left empty.
            if (m_pending.id >= 0)
                m_slots[size_t(m_pending.id)] = std::monostate();
            m_pending = { id, type, declared, {} };
        }
        // Emptied from the first part on, so that drawing before the object is complete does not
        // use the one that was there before.
        m_slots[size_t(id)] = std::monostate();
        // When the parts exceed the declared size or the limit, everything gathered so far is
        // dropped, not just this part.
        if (declared > m_limits.maxObjectBytes || m_pending.bytes.size() + part.size() > declared || !data.has(0, 4)) {
            m_pending = {};
            return false;
        }
        m_pending.bytes.append(part.data(), part.size());
        return true;
    }
    QByteArray bytes;
    // The completing record has no size word in front, so its data is taken from byte 0. An
    // unfinished object of another slot is left alone and can still be continued after this
    // record.
    if (m_pending.id == id && m_pending.type == type) {
        bytes = std::move(m_pending.bytes);
        const qint64 total = bytes.size() + data.size();
        m_pending = {};
        if (total > m_limits.maxObjectBytes) {
            m_slots[size_t(id)] = std::monostate();
            return false;
        }
        bytes.append(reinterpret_cast<const char *>(data.view(0, data.size()).data()), data.size());
    } else {
        if (m_pending.id == id) // a different object in the slot of one never finished
            m_pending = {};
        bytes = data.copy(0, data.size());
    }
    return read(id, type, bytes);
}

bool ObjectTable::read(int id, int type, const QByteArray &bytes)
{
    Object &slot = m_slots[size_t(id)];
    // Cleared before reading, so a damaged object leaves an empty slot instead of the earlier
    // object, and the check at the end can tell success from the slot alone.
    slot = std::monostate();
    const ByteReader r(bytes);
    const qint64 end = r.size();
    switch (type) {
    case objectBrush:
        if (auto b = readBrush(r, 0, end, m_limits))
            slot = std::move(*b);
        break;
    case objectPen:
        if (auto p = readPen(r, 0, end, m_limits))
            slot = std::move(*p);
        break;
    case objectPath:
        if (auto p = readPath(r, 0, end, m_limits.maxPathPoints))
            slot = std::move(*p);
        break;
    case objectRegion:
        // Only the size is checked here: 8 bytes before the tree and 4 for the type of its root
        // node. Damage within the tree shows when regionPath evaluates it.
        if (r.has(0, 12))
            slot = RegionData { bytes };
        break;
    case objectImage:
        if (auto i = readImage(r, 0, end, m_limits))
            slot = std::move(*i);
        break;
    case objectFont:
        if (auto f = readFont(r))
            slot = std::move(*f);
        break;
    case objectStringFormat:
        if (auto s = readStringFormat(r))
            slot = *s;
        break;
    case objectImageAttributes:
        // The contents are not read; the slot only records that image attributes were set there.
        slot = ImageAttributes {};
        break;
    default:
        return false;
    }
    return !std::holds_alternative<std::monostate>(slot);
}

} // namespace tessik::decoding::emfplus
