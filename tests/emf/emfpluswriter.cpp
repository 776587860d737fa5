// SPDX-License-Identifier: MIT
#include "emfpluswriter.h"

#include "testsupport.h"

#include <cstring>

namespace tessik::test {

namespace {

// Serialises GDI+ drawing into EMF+ binary records. The drawing and state calls pack their fields
// into a byte array and pass it to record(), which pads it, adds a 12-byte head and appends it to
// m_stream; objects go there through object(), which can split them. Later records name objects by
// number, so a valid picture writes a pen, path or image before the record that uses it. The order
// of calls is the order of records. into() moves the stream into a comment of an EmfWriter, and
// file() first adds the end record.
constexpr quint32 version = 0xDBC01002; // GDI+ 1.1's graphics version

QByteArray objectHead()
{
    QByteArray out;
    put32(out, version);
    return out;
}

void putPointF(QByteArray &out, QPointF p)
{
    EmfPlusWriter::putFloat(out, p.x());
    EmfPlusWriter::putFloat(out, p.y());
}

QByteArray matrix(float m11, float m12, float m21, float m22, float dx, float dy)
{
    QByteArray out;
    for (const float v : { m11, m12, m21, m22, dx, dy })
        EmfPlusWriter::putFloat(out, v);
    return out;
}

} // namespace

void EmfPlusWriter::putFloat(QByteArray &out, double v)
{
    // The format stores 32-bit floats, so the value is narrowed first and its bits are then copied
    // unchanged: 1.0 goes out as 0x3F800000, where a numeric cast to quint32 would give 1.
    const float f = float(v);
    quint32 bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    put32(out, bits);
}

void EmfPlusWriter::putRectF(QByteArray &out, const QRectF &r)
{
    for (const double v : { r.x(), r.y(), r.width(), r.height() })
        putFloat(out, v);
}

// The header has to be the stream's first record, so the constructor writes it. `dual` goes into
// the record's flags, not its data, and the one `dpi` serves for both directions.
EmfPlusWriter::EmfPlusWriter(bool dual, int dpi)
{
    QByteArray h;
    put32(h, version);
    put32(h, 1); // the reference device is a screen
    put32(h, quint32(dpi));
    put32(h, quint32(dpi));
    record(0x4001, dual ? 1 : 0, h);
}

EmfPlusWriter &EmfPlusWriter::record(quint16 type, quint16 flags, const QByteArray &data)
{
    QByteArray d = data;
    // Records are a multiple of 4 bytes long, and both sizes below count the padding: 5 bytes of
    // data become 8, with a record size of 20. Empty data gives the 12-byte head alone.
    while (d.size() % 4 != 0)
        d.append('\0');
    put16(m_stream, type);
    put16(m_stream, flags);
    put32(m_stream, quint32(12 + d.size()));
    put32(m_stream, quint32(d.size()));
    m_stream.append(d);
    return *this;
}

EmfPlusWriter &EmfPlusWriter::word(quint16 type, quint16 flags, quint32 value)
{
    QByteArray d;
    put32(d, value);
    return record(type, flags, d);
}

EmfPlusWriter &EmfPlusWriter::object(int id, int type, const QByteArray &data, int chunk)
{
    // The type takes the high byte and the number the low one: brush (type 1) number 3 gives
    // 0x0103.
    const quint16 flags = quint16(type << 8 | id);
    if (chunk <= 0 || data.size() <= chunk)
        return record(0x4008, flags, data);
    for (qsizetype at = 0; at < data.size(); at += chunk) {
        const QByteArray part = data.mid(at, chunk);
        // Every part but the last has the continuation flag and starts with the object's total
        // size; the last has neither, which ends the object. With 10 bytes and a chunk of 4, the
        // parts hold 4, 4 and 2 bytes. Use a multiple of 4 for `chunk`, as record() pads each part
        // and the zeros would otherwise land inside the object.
        if (at + chunk < data.size()) {
            QByteArray d;
            put32(d, quint32(data.size()));
            d.append(part);
            record(0x4008, flags | 0x8000, d);
        } else {
            record(0x4008, flags, part);
        }
    }
    return *this;
}

// Returns bytes instead of writing a record, so that one layout serves both a brush object and the
// brush inside a pen.
QByteArray EmfPlusWriter::brushData(int type, const QList<quint32> &words)
{
    QByteArray out = objectHead();
    put32(out, quint32(type));
    for (const quint32 w : words)
        put32(out, w);
    return out;
}

EmfPlusWriter &EmfPlusWriter::hatchBrush(int id, int style, QRgb fore, QRgb back)
{
    return object(id, 1, brushData(1, { quint32(style), fore, back }));
}

EmfPlusWriter &EmfPlusWriter::linearBrush(int id, const QRectF &rect, QRgb start, QRgb end)
{
    QByteArray d = brushData(4, { 0, 4 }); // no optional data, clamped
    putRectF(d, rect);
    put32(d, start);
    put32(d, end);
    put32(d, 0);
    put32(d, 0);
    return object(id, 1, d);
}

EmfPlusWriter &EmfPlusWriter::pathGradientBrush(int id, QPointF center, QRgb centerColor, QRgb surround,
                                                const QList<QPointF> &boundary)
{
    QByteArray d = brushData(3, { 0, 0, centerColor });
    putPointF(d, center);
    // One surround colour serves the whole boundary, which follows as a count and plain points.
    put32(d, 1);
    put32(d, surround);
    put32(d, quint32(boundary.size()));
    for (const QPointF p : boundary)
        putPointF(d, p);
    return object(id, 1, d);
}

EmfPlusWriter &EmfPlusWriter::pen(int id, float width, QRgb argb, int unit, int style)
{
    QByteArray d = objectHead();
    put32(d, 0);
    // This flag and the optional word after the width must agree, or a reader would take the
    // brush's first word for the style. Style 0 is written too; only a negative one is left out.
    put32(d, style >= 0 ? 0x20 : 0); // the line style, when given
    put32(d, quint32(unit));
    putFloat(d, width);
    if (style >= 0)
        put32(d, quint32(style));
    // The pen carries a whole brush with its own version word, not the number of a brush object.
    d.append(brushData(0, { argb }));
    return object(id, 2, d);
}

EmfPlusWriter &EmfPlusWriter::path(int id, const QList<QPointF> &points, const QList<quint8> &kinds, bool compressed,
                                   bool runs, int chunk)
{
    QByteArray d = objectHead();
    put32(d, quint32(points.size()));
    put32(d, (compressed ? 0x4000u : 0u) | (runs ? 0x1000u : 0u));
    for (const QPointF p : points) {
        if (compressed) {
            // Going through qint16 drops the fraction and keeps the sign: -2.7 becomes -2, stored
            // as 0xFFFE. Coordinates have to fit -32768 ... 32767.
            put16(d, quint16(qint16(p.x())));
            put16(d, quint16(qint16(p.y())));
        } else {
            putPointF(d, p);
        }
    }
    if (runs) {
        for (qsizetype i = 0; i < kinds.size();) {
            qsizetype n = 1;
            // Each run is a count byte and a kind byte. The count stops at 63 to stay within six
            // bits, so 70 equal kinds become runs of 63 and 7.
            while (i + n < kinds.size() && kinds[i + n] == kinds[i] && n < 63)
                ++n;
            d.append(char(n));
            d.append(char(kinds[i]));
            i += n;
        }
    } else {
        for (const quint8 k : kinds)
            d.append(char(k));
    }
    // Padding here, before object() sees the data, makes the zeros part of the total size written
    // for a split path.
    while (d.size() % 4 != 0)
        d.append('\0');
    return object(id, 3, d, chunk);
}

QByteArray EmfPlusWriter::regionRect(const QRectF &r)
{
    QByteArray out;
    put32(out, 0x10000000);
    putRectF(out, r);
    return out;
}

QByteArray EmfPlusWriter::regionInfinite()
{
    QByteArray out;
    put32(out, 0x10000003);
    return out;
}

QByteArray EmfPlusWriter::regionCombine(int mode, const QByteArray &left, const QByteArray &right)
{
    QByteArray out;
    // The mode comes before both whole subtrees, so nested calls give the tree in prefix order.
    // Two rectangles of 20 bytes each combine into a node of 44.
    put32(out, quint32(mode));
    return out + left + right;
}

EmfPlusWriter &EmfPlusWriter::region(int id, const QByteArray &rootNode)
{
    QByteArray d = objectHead();
    put32(d, 0);
    d.append(rootNode);
    return object(id, 4, d);
}

EmfPlusWriter &EmfPlusWriter::font(int id, float emSize, int unit, const QString &family)
{
    QByteArray d = objectHead();
    putFloat(d, emSize);
    put32(d, quint32(unit));
    put32(d, 0);
    put32(d, 0);
    // The length counts UTF-16 units, as the loop below writes them, so a character outside the
    // basic plane counts as two.
    put32(d, quint32(family.size()));
    for (const QChar c : family)
        put16(d, c.unicode());
    return object(id, 6, d);
}

EmfPlusWriter &EmfPlusWriter::stringFormat(int id, int align, int lineAlign, quint32 flags)
{
    QByteArray d = objectHead();
    put32(d, flags);
    put32(d, 0x0409);
    put32(d, quint32(align));
    put32(d, quint32(lineAlign));
    // The remaining fields stay zero, the tab stop and range counts among them, so no lists
    // follow.
    for (int i = 0; i < 10; ++i)
        put32(d, 0);
    return object(id, 7, d);
}

EmfPlusWriter &EmfPlusWriter::bitmap(int id, int width, int height, const QList<QRgb> &argb)
{
    QByteArray d = objectHead();
    put32(d, 1);
    put32(d, quint32(width));
    put32(d, quint32(height));
    // Rows follow each other without gaps at 4 bytes a pixel, so a width of 3 gives 12. `argb`
    // needs width * height colours; nothing here checks the count.
    put32(d, quint32(width * 4));
    put32(d, 0x0026200A); // 32-bit ARGB
    put32(d, 0);
    for (const QRgb c : argb)
        put32(d, c);
    return object(id, 5, d);
}

EmfPlusWriter &EmfPlusWriter::compressedBitmap(int id, const QByteArray &file)
{
    QByteArray d = objectHead();
    put32(d, 1);
    // Width, height, row length and pixel format stay zero, because the picture file that follows
    // has its own. The 1 after them marks the data as compressed.
    for (int i = 0; i < 4; ++i)
        put32(d, 0);
    put32(d, 1);
    d.append(file);
    return object(id, 5, d);
}

EmfPlusWriter &EmfPlusWriter::metafileImage(int id, const QByteArray &metafile)
{
    QByteArray d = objectHead();
    put32(d, 2);
    put32(d, 3); // an EMF
    // This is the length before record() pads the data, so it covers only the metafile's own
    // bytes.
    put32(d, quint32(metafile.size()));
    d.append(metafile);
    return object(id, 5, d);
}

EmfPlusWriter &EmfPlusWriter::fillRects(quint32 brush, const QList<QRectF> &rects, bool solid, bool compressed)
{
    QByteArray d;
    put32(d, brush);
    put32(d, quint32(rects.size()));
    for (const QRectF &r : rects) {
        if (compressed) {
            // A compressed rectangle takes 8 bytes instead of 16; fractions are dropped, as for
            // compressed path points.
            for (const double v : { r.x(), r.y(), r.width(), r.height() })
                put16(d, quint16(qint16(v)));
        } else {
            putRectF(d, r);
        }
    }
    return record(0x400A, quint16((solid ? 0x8000 : 0) | (compressed ? 0x4000 : 0)), d);
}

EmfPlusWriter &EmfPlusWriter::drawRects(int pen, const QList<QRectF> &rects)
{
    QByteArray d;
    put32(d, quint32(rects.size()));
    for (const QRectF &r : rects)
        putRectF(d, r);
    // Drawing with a pen puts its number in the flags, while fills keep their brush in the data.
    return record(0x400B, quint16(pen), d);
}

EmfPlusWriter &EmfPlusWriter::fillPolygon(quint32 brush, const QList<QPointF> &points, bool solid, bool relative)
{
    QByteArray d;
    put32(d, brush);
    put32(d, quint32(points.size()));
    // The first point is a step from the origin, so it comes out as its own coordinates.
    QPointF last(0, 0);
    for (const QPointF p : points) {
        if (!relative) {
            putPointF(d, p);
            continue;
        }
        // Steps of 7 bits in one byte, of 15 bits in two.
        for (const double v : { p.x() - last.x(), p.y() - last.y() }) {
            // The top bit of the first byte tells the two lengths apart. A step of -3 is the byte
            // 0x7D; 100 is 0x80 0x64, high byte first; -100 is 0xFF 0x9C. Two bytes reach from
            // -16384 to 16383, and whole-number coordinates keep the steps exact.
            const int step = int(v);
            if (step >= -64 && step <= 63) {
                d.append(char(step & 0x7F));
            } else {
                d.append(char(0x80 | ((step >> 8) & 0x7F)));
                d.append(char(step & 0xFF));
            }
        }
        last = p;
    }
    return record(0x400C, quint16((solid ? 0x8000 : 0) | (relative ? 0x0800 : 0)), d);
}

EmfPlusWriter &EmfPlusWriter::drawLines(int pen, const QList<QPointF> &points, bool close)
{
    QByteArray d;
    put32(d, quint32(points.size()));
    for (const QPointF p : points)
        putPointF(d, p);
    return record(0x400D, quint16((close ? 0x2000 : 0) | pen), d);
}

EmfPlusWriter &EmfPlusWriter::fillEllipse(quint32 brush, const QRectF &r, bool solid)
{
    QByteArray d;
    put32(d, brush);
    putRectF(d, r);
    return record(0x400E, solid ? 0x8000 : 0, d);
}

EmfPlusWriter &EmfPlusWriter::drawEllipse(int pen, const QRectF &r)
{
    QByteArray d;
    putRectF(d, r);
    return record(0x400F, quint16(pen), d);
}

EmfPlusWriter &EmfPlusWriter::fillPie(quint32 brush, const QRectF &r, float start, float sweep, bool solid)
{
    QByteArray d;
    put32(d, brush);
    putFloat(d, start);
    putFloat(d, sweep);
    putRectF(d, r);
    return record(0x4010, solid ? 0x8000 : 0, d);
}

EmfPlusWriter &EmfPlusWriter::drawArc(int pen, const QRectF &r, float start, float sweep)
{
    QByteArray d;
    putFloat(d, start);
    putFloat(d, sweep);
    putRectF(d, r);
    return record(0x4012, quint16(pen), d);
}

EmfPlusWriter &EmfPlusWriter::fillPath(int path, quint32 brush, bool solid)
{
    return word(0x4014, quint16((solid ? 0x8000 : 0) | path), brush);
}

EmfPlusWriter &EmfPlusWriter::drawPath(int path, int pen)
{
    // The path's number takes the flags here, so the pen's moves to the data.
    return word(0x4015, quint16(path), quint32(pen));
}

EmfPlusWriter &EmfPlusWriter::fillRegion(int region, quint32 brush, bool solid)
{
    return word(0x4013, quint16((solid ? 0x8000 : 0) | region), brush);
}

EmfPlusWriter &EmfPlusWriter::drawImage(int image, const QRectF &src, const QRectF &dst)
{
    QByteArray d;
    put32(d, 0);
    put32(d, 2); // pixels
    putRectF(d, src);
    putRectF(d, dst);
    return record(0x401A, quint16(image), d);
}

EmfPlusWriter &EmfPlusWriter::drawImagePoints(int image, const QRectF &src, QPointF upperLeft, QPointF upperRight,
                                              QPointF lowerLeft)
{
    QByteArray d;
    put32(d, 0);
    put32(d, 2);
    putRectF(d, src);
    // Three corners are enough: the fourth follows from them, so the image can be turned or
    // sheared into a parallelogram.
    put32(d, 3);
    for (const QPointF p : { upperLeft, upperRight, lowerLeft })
        putPointF(d, p);
    return record(0x401B, quint16(image), d);
}

EmfPlusWriter &EmfPlusWriter::drawString(int font, quint32 brush, int format, const QString &text, const QRectF &layout,
                                         bool solid)
{
    QByteArray d;
    put32(d, brush);
    put32(d, quint32(format));
    put32(d, quint32(text.size()));
    putRectF(d, layout);
    for (const QChar c : text)
        put16(d, c.unicode());
    return record(0x401C, quint16((solid ? 0x8000 : 0) | font), d);
}

EmfPlusWriter &EmfPlusWriter::drawDriverString(int font, quint32 brush, const QString &text,
                                               const QList<QPointF> &positions, bool lookup)
{
    QByteArray d;
    put32(d, brush);
    // With this bit the 16-bit values are characters to be looked up in the font; without it they
    // are glyph numbers.
    put32(d, lookup ? 1 : 0);
    put32(d, 0);
    put32(d, quint32(text.size()));
    for (const QChar c : text)
        put16(d, c.unicode());
    // Positions have no count of their own, so the list should hold one for each unit of `text`.
    for (const QPointF p : positions)
        putPointF(d, p);
    // The solid flag is fixed, so `brush` is always a colour here.
    return record(0x4036, quint16(0x8000 | font), d);
}

EmfPlusWriter &EmfPlusWriter::clear(QRgb argb)
{
    return word(0x4009, 0, argb);
}

EmfPlusWriter &EmfPlusWriter::setWorldTransform(float m11, float m12, float m21, float m22, float dx, float dy)
{
    return record(0x402A, 0, matrix(m11, m12, m21, m22, dx, dy));
}

EmfPlusWriter &EmfPlusWriter::multiplyWorldTransform(float m11, float m12, float m21, float m22, float dx, float dy,
                                                     bool append)
{
    // The flag puts the new matrix after the current transform instead of before it, which matters
    // as soon as the two do not commute, such as a scale and a translation.
    return record(0x402C, append ? 0x2000 : 0, matrix(m11, m12, m21, m22, dx, dy));
}

EmfPlusWriter &EmfPlusWriter::translate(float dx, float dy, bool append)
{
    QByteArray d;
    putFloat(d, dx);
    putFloat(d, dy);
    return record(0x402D, append ? 0x2000 : 0, d);
}

EmfPlusWriter &EmfPlusWriter::scale(float sx, float sy, bool append)
{
    QByteArray d;
    putFloat(d, sx);
    putFloat(d, sy);
    return record(0x402E, append ? 0x2000 : 0, d);
}

EmfPlusWriter &EmfPlusWriter::rotate(float degrees, bool append)
{
    QByteArray d;
    putFloat(d, degrees);
    return record(0x402F, append ? 0x2000 : 0, d);
}

EmfPlusWriter &EmfPlusWriter::setPageTransform(int unit, float scale)
{
    QByteArray d;
    putFloat(d, scale);
    // The unit goes in the flags and only the scale in the data.
    return record(0x4030, quint16(unit), d);
}

EmfPlusWriter &EmfPlusWriter::beginContainer(const QRectF &dst, const QRectF &src, quint32 index)
{
    QByteArray d;
    putRectF(d, dst);
    putRectF(d, src);
    put32(d, index);
    // The high byte of the flags holds the page unit, here 2 for pixels.
    return record(0x4027, 2 << 8, d);
}

EmfPlusWriter &EmfPlusWriter::setClipRect(int mode, const QRectF &r)
{
    QByteArray d;
    putRectF(d, r);
    // The combine mode sits in the high byte, leaving the low one for the object number that
    // setClipPath() and setClipRegion() add.
    return record(0x4032, quint16(mode << 8), d);
}

EmfPlusWriter &EmfPlusWriter::into(EmfWriter &emf)
{
    QByteArray data;
    put32(data, 0x2B464D45); // "EMF+"
    data.append(m_stream);
    emf.comment(data);
    // Emptying the stream keeps records from being written twice and lets one picture take several
    // comments. Records added afterwards start without a header.
    m_stream.clear();
    return *this;
}

QByteArray EmfPlusWriter::file(EmfWriter emf)
{
    // The end record has to be in the stream before into() moves it. Afterwards the stream is
    // empty, so a second call would hold only an end record.
    endOfFile();
    into(emf);
    return emf.file();
}

} // namespace tessik::test
