// SPDX-License-Identifier: MIT
#include "emfwriter.h"

#include "testsupport.h"
#include "wmfwriter.h"

#include <cmath>
#include <cstring>

namespace tessik::test {

namespace {

void putFloat(QByteArray &out, float v)
{
    quint32 bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    put32(out, bits);
}

void putRect(QByteArray &out, const QRect &r)
{
    for (const int v : { r.left(), r.top(), r.right(), r.bottom() })
        put32(out, quint32(v));
}

// A point as the 16-bit records hold it (two 16-bit words) or as the others do (two 32-bit ones).
void putPoint(QByteArray &out, const QPoint &pt, bool small)
{
    if (small) {
        put16(out, quint32(pt.x()) & 0xFFFF);
        put16(out, quint32(pt.y()) & 0xFFFF);
    } else {
        put32(out, quint32(pt.x()));
        put32(out, quint32(pt.y()));
    }
}

void pad4(QByteArray &out)
{
    while (out.size() % 4)
        out.append('\0');
}

// RGNDATA: its 32-byte header, then the rectangles (right and bottom exclusive).
QByteArray regionData(const QList<QRect> &rects)
{
    QRect bound;
    for (const QRect &r : rects)
        bound = bound.united(r);
    QByteArray out;
    put32(out, 32);
    put32(out, 1);
    put32(out, quint32(rects.size()));
    put32(out, quint32(rects.size() * 16));
    for (const int v : { bound.left(), bound.top(), bound.right() + 1, bound.bottom() + 1 })
        put32(out, quint32(v));
    for (const QRect &r : rects) {
        for (const int v : { r.left(), r.top(), r.right() + 1, r.bottom() + 1 })
            put32(out, quint32(v));
    }
    return out;
}

} // namespace

QByteArray dib32(int width, int height, const QList<QRgb> &pixels)
{
    QByteArray out;
    put32(out, 40);
    put32(out, quint32(width));
    put32(out, quint32(-height)); // top-down
    put16(out, 1);
    put16(out, 32);
    for (int i = 0; i < 6; ++i)
        put32(out, 0);
    for (const QRgb p : pixels) {
        out.append(char(qBlue(p)));
        out.append(char(qGreen(p)));
        out.append(char(qRed(p)));
        out.append(char(qAlpha(p)));
    }
    return out;
}

EmfWriter::EmfWriter(int width, int height)
    : m_frame(QPoint(0, 0),
              QPoint(int(std::lround(width * 2540.0 / 96)) - 1, int(std::lround(height * 2540.0 / 96)) - 1))
{
}

EmfWriter &EmfWriter::device(int widthPixels, int heightPixels, int widthMm, int heightMm)
{
    m_devW = widthPixels;
    m_devH = heightPixels;
    m_mmW = widthMm;
    m_mmH = heightMm;
    return *this;
}

EmfWriter &EmfWriter::recordBytes(quint32 type, const QByteArray &parameters)
{
    QByteArray p = parameters;
    pad4(p);
    put32(m_records, type);
    put32(m_records, quint32(8 + p.size()));
    m_records.append(p);
    ++m_count;
    return *this;
}

EmfWriter &EmfWriter::record(quint32 type, std::initializer_list<qint64> words)
{
    QByteArray p;
    for (const qint64 w : words)
        put32(p, quint32(w));
    return recordBytes(type, p);
}

EmfWriter &EmfWriter::setWorldTransform(float m11, float m12, float m21, float m22, float dx, float dy)
{
    QByteArray p;
    for (const float v : { m11, m12, m21, m22, dx, dy })
        putFloat(p, v);
    return recordBytes(35, p);
}

EmfWriter &EmfWriter::modifyWorldTransform(float m11, float m12, float m21, float m22, float dx, float dy, int mode)
{
    QByteArray p;
    for (const float v : { m11, m12, m21, m22, dx, dy })
        putFloat(p, v);
    put32(p, quint32(mode));
    return recordBytes(36, p);
}

EmfWriter &EmfWriter::createPen(int index, int style, int width, QRgb color)
{
    return record(38, { index, style, width, 0, colorRef(color) });
}

EmfWriter &EmfWriter::extCreatePen(int index, int style, int width, QRgb color)
{
    // No bitmap (offsets and sizes 0), a solid brush of the colour, no style entries.
    return record(95, { index, 0, 0, 0, 0, style, width, 0, colorRef(color), 0, 0 });
}

EmfWriter &EmfWriter::createBrush(int index, int style, QRgb color, int hatch)
{
    return record(39, { index, style, colorRef(color), hatch });
}

EmfWriter &EmfWriter::createDibPatternBrush(int index, int width, int height, const QList<QRgb> &pixels)
{
    const QByteArray dib = dib32(width, height, pixels);
    QByteArray p;
    put32(p, quint32(index));
    put32(p, 0); // DIB_RGB_COLORS
    put32(p, 32); // offBmi: after the 32-byte fixed part
    put32(p, 40);
    put32(p, 72); // offBits
    put32(p, quint32(dib.size() - 40));
    p.append(dib);
    return recordBytes(94, p);
}

EmfWriter &EmfWriter::createMonoBrush(int index, int width, const QList<quint8> &rows)
{
    QByteArray bits;
    for (const quint8 row : rows) {
        bits.append(char(row));
        bits.append(QByteArray(3, '\0'));
    }
    QByteArray p;
    put32(p, quint32(index));
    put32(p, 2); // DIB_PAL_INDICES
    put32(p, 32); // offBmi: after the 32-byte fixed part
    put32(p, 40);
    put32(p, 72); // offBits
    put32(p, quint32(bits.size()));
    for (const quint32 v : { 40u, quint32(width), quint32(-qint32(rows.size())) })
        put32(p, v);
    put16(p, 1);
    put16(p, 1);
    for (int i = 0; i < 6; ++i)
        put32(p, 0);
    p.append(bits);
    return recordBytes(93, p);
}

EmfWriter &EmfWriter::createFont(int index, int height, const QString &face, int weight, int escapement)
{
    QByteArray p;
    put32(p, quint32(index));
    for (const int v : { height, 0, escapement, escapement, weight })
        put32(p, quint32(v));
    p.append(QByteArray(8, '\0')); // italic ... pitch and family
    QByteArray name(64, '\0');
    for (int i = 0; i < std::min<int>(int(face.size()), 31); ++i) {
        name[2 * i] = char(face[i].unicode() & 0xFF);
        name[2 * i + 1] = char(face[i].unicode() >> 8);
    }
    p.append(name);
    return recordBytes(82, p);
}

EmfWriter &EmfWriter::createPalette(int index, const QList<QRgb> &colors)
{
    QByteArray p;
    put32(p, quint32(index));
    putLogPalette(p, colors);
    return recordBytes(49, p);
}

EmfWriter &EmfWriter::poly(quint32 type, const QList<QPoint> &points)
{
    const bool small = type >= 85;
    QRect bound;
    for (const QPoint &pt : points)
        bound = bound.united(QRect(pt, QSize(1, 1)));
    QByteArray p;
    putRect(p, bound);
    put32(p, quint32(points.size()));
    for (const QPoint &pt : points)
        putPoint(p, pt, small);
    return recordBytes(type, p);
}

EmfWriter &EmfWriter::polyPoly(quint32 type, const QList<QList<QPoint>> &shapes)
{
    const bool small = type >= 85;
    QByteArray p;
    putRect(p, QRect());
    qsizetype total = 0;
    for (const auto &s : shapes)
        total += s.size();
    put32(p, quint32(shapes.size()));
    put32(p, quint32(total));
    for (const auto &s : shapes)
        put32(p, quint32(s.size()));
    for (const auto &s : shapes) {
        for (const QPoint &pt : s)
            putPoint(p, pt, small);
    }
    return recordBytes(type, p);
}

EmfWriter &EmfWriter::extSelectClipRgn(int mode, const QList<QRect> &rects)
{
    const QByteArray rgn = rects.isEmpty() ? QByteArray() : regionData(rects);
    QByteArray p;
    put32(p, quint32(rgn.size()));
    put32(p, quint32(mode));
    p.append(rgn);
    return recordBytes(75, p);
}

EmfWriter &EmfWriter::fillRgn(int brush, const QList<QRect> &rects)
{
    const QByteArray rgn = regionData(rects);
    QByteArray p;
    putRect(p, QRect());
    put32(p, quint32(rgn.size()));
    put32(p, quint32(brush));
    p.append(rgn);
    return recordBytes(71, p);
}

EmfWriter &EmfWriter::extTextOutW(int x, int y, const QString &text, int options, const QRect &rect,
                                  const QList<int> &dx, int graphicsMode)
{
    QByteArray p;
    putRect(p, QRect());
    put32(p, quint32(graphicsMode));
    putFloat(p, 1);
    putFloat(p, 1);
    // EMRTEXT
    put32(p, quint32(x));
    put32(p, quint32(y));
    put32(p, quint32(text.size()));
    const int fixed = 76;
    const int stringBytes = int(text.size()) * 2;
    const int stringPadded = (stringBytes + 3) / 4 * 4;
    put32(p, quint32(fixed)); // offString
    put32(p, quint32(options));
    if (rect.isNull())
        putRect(p, QRect());
    else
        for (const int v : { rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1 })
            put32(p, quint32(v));
    put32(p, dx.isEmpty() ? 0u : quint32(fixed + stringPadded)); // offDx
    for (const QChar c : text)
        put16(p, c.unicode());
    pad4(p);
    for (const int d : dx)
        put32(p, quint32(d));
    return recordBytes(84, p);
}

EmfWriter &EmfWriter::polyTextOutW(const QList<QPair<QPoint, QString>> &texts)
{
    QByteArray p;
    putRect(p, QRect());
    put32(p, 1); // GM_COMPATIBLE
    putFloat(p, 1);
    putFloat(p, 1);
    put32(p, quint32(texts.size()));
    QByteArray strings;
    const int fixed = 8 + 16 + 12 + 4 + 40 * int(texts.size());
    for (const auto &[at, text] : texts) {
        put32(p, quint32(at.x()));
        put32(p, quint32(at.y()));
        put32(p, quint32(text.size()));
        put32(p, quint32(fixed + strings.size()));
        put32(p, 0); // options
        putRect(p, QRect());
        put32(p, 0); // no spacing array
        for (const QChar c : text)
            put16(strings, c.unicode());
        pad4(strings);
    }
    p.append(strings);
    return recordBytes(97, p);
}

EmfWriter &EmfWriter::stretchDiBits(int x, int y, int w, int h, int width, int height, const QList<QRgb> &pixels,
                                    quint32 rop)
{
    const QByteArray dib = dib32(width, height, pixels);
    QByteArray p;
    putRect(p, QRect());
    for (const qint64 v :
         { qint64(x), qint64(y), qint64(0), qint64(0), qint64(width), qint64(height), qint64(80), qint64(40),
           qint64(120), qint64(dib.size() - 40), qint64(0), qint64(rop), qint64(w), qint64(h) })
        put32(p, quint32(v));
    p.append(dib);
    return recordBytes(81, p);
}

EmfWriter &EmfWriter::setDiBitsToDevice(int x, int y, int width, int height, int firstScan, int rows,
                                        const QList<QRgb> &pixels)
{
    QByteArray dib;
    put32(dib, 40);
    put32(dib, quint32(width));
    put32(dib, quint32(height)); // bottom-up
    put16(dib, 1);
    put16(dib, 32);
    for (int i = 0; i < 6; ++i)
        put32(dib, 0);
    for (int row = rows - 1; row >= 0; --row) {
        for (int column = 0; column < width; ++column) {
            const QRgb p = pixels.value(row * width + column);
            dib.append(char(qBlue(p)));
            dib.append(char(qGreen(p)));
            dib.append(char(qRed(p)));
            dib.append(char(0));
        }
    }
    QByteArray p;
    putRect(p, QRect());
    for (const qint64 v :
         { qint64(x), qint64(y), qint64(0), qint64(0), qint64(width), qint64(height), qint64(76), qint64(40),
           qint64(116), qint64(dib.size() - 40), qint64(0), qint64(firstScan), qint64(rows) })
        put32(p, quint32(v));
    p.append(dib);
    return recordBytes(80, p);
}

EmfWriter &EmfWriter::bitBlt(int x, int y, int width, int height, const QList<QRgb> &pixels, quint32 rop)
{
    const QByteArray dib = pixels.isEmpty() ? QByteArray() : dib32(width, height, pixels);
    QByteArray p;
    putRect(p, QRect());
    for (const int v : { x, y, width, height })
        put32(p, quint32(v));
    put32(p, rop);
    put32(p, 0); // xSrc
    put32(p, 0);
    for (const float v : { 1.f, 0.f, 0.f, 1.f, 0.f, 0.f })
        putFloat(p, v);
    put32(p, 0xFFFFFF); // background of the source
    put32(p, 0); // DIB_RGB_COLORS
    put32(p, dib.isEmpty() ? 0 : 100);
    put32(p, dib.isEmpty() ? 0 : 40);
    put32(p, dib.isEmpty() ? 0 : 140);
    put32(p, dib.isEmpty() ? 0 : quint32(dib.size() - 40));
    p.append(dib);
    return recordBytes(76, p);
}

EmfWriter &EmfWriter::maskBlt(int x, int y, const QList<QRgb> &pixels, const QList<bool> &mask)
{
    const int width = int(pixels.size());
    const QByteArray dib = dib32(width, 1, pixels);
    QByteArray maskDib;
    put32(maskDib, 40);
    put32(maskDib, quint32(width));
    put32(maskDib, 1);
    put16(maskDib, 1);
    put16(maskDib, 1);
    for (int i = 0; i < 6; ++i)
        put32(maskDib, i == 4 ? 2 : 0); // two colours
    put32(maskDib, 0x000000); // black for 0 bits
    put32(maskDib, 0xFFFFFF); // white for 1 bits
    QByteArray row(4, '\0');
    for (int i = 0; i < mask.size() && i < 32; ++i) {
        if (mask[i])
            row[i / 8] = char(row[i / 8] | (0x80 >> (i % 8)));
    }
    maskDib.append(row);
    QByteArray p;
    putRect(p, QRect());
    for (const int v : { x, y, width, 1 })
        put32(p, quint32(v));
    put32(p, 0xAACC0020); // SRCCOPY where the mask is 1, the destination where it is 0
    put32(p, 0);
    put32(p, 0);
    for (const float v : { 1.f, 0.f, 0.f, 1.f, 0.f, 0.f })
        putFloat(p, v);
    put32(p, 0);
    put32(p, 0);
    const int fixed = 128;
    put32(p, fixed);
    put32(p, 40);
    put32(p, fixed + 40);
    put32(p, quint32(dib.size() - 40));
    put32(p, 0); // mask x, y
    put32(p, 0);
    put32(p, 0);
    put32(p, quint32(fixed + dib.size()));
    put32(p, 48);
    put32(p, quint32(fixed + dib.size() + 48));
    put32(p, 4);
    p.append(dib);
    p.append(maskDib);
    return recordBytes(78, p);
}

EmfWriter &EmfWriter::alphaBlend(int x, int y, int width, int height, const QList<QRgb> &pixels, int constantAlpha)
{
    QList<QRgb> premultiplied;
    for (const QRgb c : pixels)
        premultiplied << qPremultiply(c);
    const QByteArray dib = dib32(width, height, premultiplied);
    QByteArray p;
    putRect(p, QRect());
    for (const int v : { x, y, width, height })
        put32(p, quint32(v));
    put32(p, quint32(constantAlpha) << 16 | 0x01000000u); // AC_SRC_OVER, constant alpha, AC_SRC_ALPHA
    put32(p, 0);
    put32(p, 0);
    for (const float v : { 1.f, 0.f, 0.f, 1.f, 0.f, 0.f })
        putFloat(p, v);
    put32(p, 0);
    put32(p, 0);
    put32(p, 108);
    put32(p, 40);
    put32(p, 148);
    put32(p, quint32(dib.size() - 40));
    put32(p, quint32(width));
    put32(p, quint32(height));
    p.append(dib);
    return recordBytes(114, p);
}

EmfWriter &EmfWriter::gradientFill(int mode, const QList<QPair<QPoint, QRgb>> &vertices,
                                   const QList<QList<int>> &shapes)
{
    QByteArray p;
    putRect(p, QRect());
    put32(p, quint32(vertices.size()));
    put32(p, quint32(shapes.size()));
    put32(p, quint32(mode));
    for (const auto &[at, color] : vertices) {
        put32(p, quint32(at.x()));
        put32(p, quint32(at.y()));
        put16(p, quint32(qRed(color)) << 8);
        put16(p, quint32(qGreen(color)) << 8);
        put16(p, quint32(qBlue(color)) << 8);
        put16(p, 0);
    }
    for (const QList<int> &shape : shapes) {
        for (const int v : shape)
            put32(p, quint32(v));
    }
    return recordBytes(118, p);
}

EmfWriter &EmfWriter::comment(const QByteArray &data)
{
    QByteArray p;
    put32(p, quint32(data.size()));
    p.append(data);
    return recordBytes(70, p);
}

EmfWriter &EmfWriter::emfPlusComment(int count)
{
    QByteArray data;
    put32(data, 0x2B464D45); // "EMF+"
    for (int i = 0; i < count; ++i) {
        put16(data, 0x4009); // EmfPlusClear ... any type: they are skipped
        put16(data, 0);
        put32(data, 16);
        put32(data, 4);
        put32(data, 0xFF00FF00u);
    }
    return comment(data);
}

QByteArray EmfWriter::fileWithoutEnd() const
{
    QByteArray text;
    for (const QChar c : m_description)
        put16(text, c.unicode());
    while (text.size() % 4 != 0)
        text.append('\0');
    const bool extensions = !m_descriptionInPlaceOfExtensions;
    const quint32 descriptionAt = extensions ? 108 : 88;
    const quint32 headerSize = descriptionAt + quint32(text.size());
    QByteArray out;
    put32(out, 1);
    put32(out, headerSize);
    // The bounds in pixels of the reference device: the frame at the device's resolution.
    const double kx = m_mmW > 0 ? double(m_devW) / (m_mmW * 100.0) : 0;
    const double ky = m_mmH > 0 ? double(m_devH) / (m_mmH * 100.0) : 0;
    const QRect bounds(QPoint(int(m_frame.left() * kx), int(m_frame.top() * ky)),
                       QPoint(int(m_frame.right() * kx), int(m_frame.bottom() * ky)));
    putRect(out, bounds);
    putRect(out, m_frame);
    put32(out, 0x464D4520);
    put32(out, 0x10000);
    put32(out, quint32(headerSize + m_records.size() + 20));
    put32(out, quint32(m_count + 2));
    put16(out, 64); // handles
    put16(out, 0);
    put32(out, quint32(m_description.size())); // description
    put32(out, m_description.isEmpty() ? 0 : descriptionAt);
    put32(out, 0); // palette entries
    put32(out, quint32(m_devW));
    put32(out, quint32(m_devH));
    put32(out, quint32(m_mmW));
    put32(out, quint32(m_mmH));
    if (extensions) {
        put32(out, 0); // pixel format
        put32(out, 0);
        put32(out, 0); // OpenGL
        put32(out, quint32(m_mmW * 1000));
        put32(out, quint32(m_mmH * 1000));
    }
    out.append(text);
    out.append(m_records);
    return out;
}

QByteArray EmfWriter::file() const
{
    QByteArray out = fileWithoutEnd();
    for (const quint32 v : { 14u, 20u, 0u, 16u, 20u })
        put32(out, v);
    return out;
}

} // namespace tessik::test
