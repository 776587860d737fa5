// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

// Read-only view of a file's bytes with bounds-checked little- and big-endian reads, shared
// by every decoder (bitmaps, icons, metafiles, the PNG chunk walk).
//
// Every read checks its range: a read that would pass the end (or start before 0) returns 0
// and touches nothing, so a decoder can read a header first and validate it after. Where a
// decoder must tell a short file from a zero field it asks has() first. The view does not own
// the bytes: they must outlive the reader.
class ByteReader
{
public:
    ByteReader() = default;
    explicit ByteReader(QByteArrayView bytes)
        : m_data(reinterpret_cast<const uchar *>(bytes.data()))
        , m_size(bytes.size())
    {
    }

    qint64 size() const { return m_size; }

    // True when [pos, pos + length) lies inside the bytes; never overflows.
    bool has(qint64 pos, qint64 length) const
    {
        return pos >= 0 && length >= 0 && pos <= m_size && length <= m_size - pos;
    }

    // The bytes from pos on; only valid after has(pos, n) for the n bytes the caller reads.
    const uchar *at(qint64 pos) const
    {
        Q_ASSERT(pos >= 0 && pos <= m_size);
        return m_data + pos;
    }

    quint8 u8(qint64 pos) const { return has(pos, 1) ? m_data[pos] : 0; }
    quint16 u16le(qint64 pos) const { return has(pos, 2) ? quint16(m_data[pos] | m_data[pos + 1] << 8) : 0; }
    quint32 u32le(qint64 pos) const
    {
        return has(pos, 4) ? quint32(m_data[pos]) | quint32(m_data[pos + 1]) << 8 | quint32(m_data[pos + 2]) << 16
                | quint32(m_data[pos + 3]) << 24
                           : 0;
    }
    qint16 i16le(qint64 pos) const { return qint16(u16le(pos)); }
    qint32 i32le(qint64 pos) const { return qint32(u32le(pos)); }
    quint16 u16be(qint64 pos) const { return has(pos, 2) ? quint16(m_data[pos] << 8 | m_data[pos + 1]) : 0; }
    quint32 u32be(qint64 pos) const
    {
        return has(pos, 4) ? quint32(m_data[pos]) << 24 | quint32(m_data[pos + 1]) << 16 | quint32(m_data[pos + 2]) << 8
                | quint32(m_data[pos + 3])
                           : 0;
    }

    // A copy of [pos, pos + length), or an empty array when the range is not inside.
    QByteArray copy(qint64 pos, qint64 length) const
    {
        return has(pos, length) ? QByteArray(reinterpret_cast<const char *>(m_data + pos), length) : QByteArray();
    }
    // The view of [pos, pos + length), or an empty view when the range is not inside.
    QByteArrayView view(qint64 pos, qint64 length) const
    {
        return has(pos, length) ? QByteArrayView(m_data + pos, length) : QByteArrayView();
    }

private:
    const uchar *m_data = nullptr;
    qint64 m_size = 0;
};
