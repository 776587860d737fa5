// SPDX-License-Identifier: MIT
#include "wmfwriter.h"

#include "testsupport.h"

namespace tessik::test {

QList<int> colorWords(QRgb color)
{
    return { qRed(color) | qGreen(color) << 8, qBlue(color) };
}

void putLogPalette(QByteArray &out, const QList<QRgb> &colors)
{
    put16(out, 0x0300);
    put16(out, quint32(colors.size()));
    for (const QRgb c : colors) {
        out.append(char(qRed(c)));
        out.append(char(qGreen(c)));
        out.append(char(qBlue(c)));
        out.append('\0');
    }
}

WmfWriter &WmfWriter::recordBytes(quint16 function, const QByteArray &parameters)
{
    QByteArray p = parameters;
    if (p.size() % 2)
        p.append('\0');
    put32(m_records, quint32(3 + p.size() / 2));
    put16(m_records, function);
    m_records.append(p);
    return *this;
}

WmfWriter &WmfWriter::record(quint16 function, std::initializer_list<int> words)
{
    QByteArray p;
    for (const int w : words)
        put16(p, quint32(w) & 0xFFFF);
    return recordBytes(function, p);
}

WmfWriter &WmfWriter::raw(const QByteArray &bytes)
{
    m_records.append(bytes);
    return *this;
}

WmfWriter &WmfWriter::createPen(int style, int width, QRgb color)
{
    const QList<int> c = colorWords(color);
    return record(0x02FA, { style, width, 0, c[0], c[1] });
}

WmfWriter &WmfWriter::createBrush(int style, QRgb color, int hatch)
{
    const QList<int> c = colorWords(color);
    return record(0x02FC, { style, c[0], c[1], hatch });
}

WmfWriter &WmfWriter::createFont(int height, const QByteArray &face, int weight, int escapement, int width)
{
    QByteArray p;
    for (const int w : { height, width, escapement, escapement, weight })
        put16(p, quint32(w) & 0xFFFF);
    p.append(QByteArray(8, '\0')); // italic ... pitch and family
    p.append(face);
    p.append('\0');
    return recordBytes(0x02FB, p);
}

WmfWriter &WmfWriter::createPalette(const QList<QRgb> &colors)
{
    QByteArray p;
    putLogPalette(p, colors);
    return recordBytes(0x00F7, p);
}

WmfWriter &WmfWriter::polygon(const QList<QPoint> &points)
{
    QByteArray p;
    put16(p, quint32(points.size()));
    for (const QPoint &pt : points) {
        put16(p, quint32(pt.x()) & 0xFFFF);
        put16(p, quint32(pt.y()) & 0xFFFF);
    }
    return recordBytes(0x0324, p);
}

WmfWriter &WmfWriter::textOut(int x, int y, const QByteArray &text)
{
    QByteArray p;
    put16(p, quint32(text.size()));
    p.append(text);
    if (text.size() % 2)
        p.append('\0');
    put16(p, quint32(y) & 0xFFFF);
    put16(p, quint32(x) & 0xFFFF);
    return recordBytes(0x0521, p);
}

WmfWriter &WmfWriter::setTextColor(QRgb color)
{
    const QList<int> c = colorWords(color);
    return record(0x0209, { c[0], c[1] });
}

QByteArray WmfWriter::plainWithoutEnd() const
{
    QByteArray out;
    put16(out, 1); // in memory
    put16(out, 9); // header words
    put16(out, 0x0300); // version
    put32(out, quint32(9 + m_records.size() / 2 + 3));
    put16(out, 16); // objects
    put32(out, 0); // largest record: not used by readers that check bounds
    put16(out, 0);
    out.append(m_records);
    return out;
}

QByteArray WmfWriter::plain() const
{
    QByteArray out = plainWithoutEnd();
    put32(out, 3);
    put16(out, 0);
    return out;
}

QByteArray WmfWriter::placeable(int left, int top, int right, int bottom, int unitsPerInch) const
{
    QByteArray head;
    put32(head, 0x9AC6CDD7u);
    put16(head, 0);
    for (const int v : { left, top, right, bottom })
        put16(head, quint32(v) & 0xFFFF);
    put16(head, quint32(unitsPerInch));
    put32(head, 0);
    quint32 sum = 0;
    for (int i = 0; i < 20; i += 2)
        sum ^= quint32(quint8(head[i])) | quint32(quint8(head[i + 1])) << 8;
    put16(head, sum);
    return head + plain();
}

} // namespace tessik::test
