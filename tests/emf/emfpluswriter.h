// SPDX-License-Identifier: MIT
#pragma once

// Builds EMF+ records (the GDI+ drawing enhanced metafiles carry in comments) one by one, and
// puts them into an enhanced metafile made by EmfWriter, so each behaviour of the EMF+ player
// can be shown by a file of a few records. Coordinates are floats unless a call says otherwise;
// object numbers are 0 ... 63.

#include "emfwriter.h"

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QRgb>
#include <QString>

namespace tessik::test {

class EmfPlusWriter
{
public:
    // Starts with the EMF+ header: `dual` marks a file whose plain records draw it all too.
    explicit EmfPlusWriter(bool dual = false, int dpi = 96);
    // Starts with no header at all, as a damaged or cut file might.
    struct NoHeader
    {
    };
    explicit EmfPlusWriter(NoHeader) { }

    // Any record: its type, flags and data.
    EmfPlusWriter &record(quint16 type, quint16 flags, const QByteArray &data);

    // --- Objects. `chunk` > 0 splits the object's data into continued records of that size.
    EmfPlusWriter &object(int id, int type, const QByteArray &data, int chunk = 0);
    EmfPlusWriter &solidBrush(int id, QRgb argb) { return object(id, 1, brushData(0, { argb })); }
    EmfPlusWriter &hatchBrush(int id, int style, QRgb fore, QRgb back);
    EmfPlusWriter &linearBrush(int id, const QRectF &rect, QRgb start, QRgb end);
    EmfPlusWriter &pathGradientBrush(int id, QPointF center, QRgb centerColor, QRgb surround,
                                     const QList<QPointF> &boundary);
    // A pen of `width` in `unit` (0 world, 2 pixel) with a solid brush; `style` 0 solid, 1 dash...
    EmfPlusWriter &pen(int id, float width, QRgb argb, int unit = 0, int style = -1);
    // A path object: points and their kinds (0 start, 1 line, 3 Bezier; 0x80 closes), 16-bit
    // points when `compressed`, the kinds in runs when `runs`.
    EmfPlusWriter &path(int id, const QList<QPointF> &points, const QList<quint8> &kinds, bool compressed = false,
                        bool runs = false, int chunk = 0);
    // A region object from its node tree's bytes (regionRect, regionCombine...).
    EmfPlusWriter &region(int id, const QByteArray &rootNode);
    static QByteArray regionRect(const QRectF &r);
    static QByteArray regionInfinite();
    static QByteArray regionCombine(int mode, const QByteArray &left, const QByteArray &right);
    EmfPlusWriter &font(int id, float emSize, int unit, const QString &family);
    EmfPlusWriter &stringFormat(int id, int align, int lineAlign, quint32 flags = 0);
    // A 32-bit ARGB bitmap of pixel data, rows top-down.
    EmfPlusWriter &bitmap(int id, int width, int height, const QList<QRgb> &argb);
    // A compressed bitmap: a picture file's bytes.
    EmfPlusWriter &compressedBitmap(int id, const QByteArray &file);
    // An image holding a metafile (not drawn by the player).
    EmfPlusWriter &metafileImage(int id, const QByteArray &metafile);

    // --- Drawing. `brush` is a colour when `solid` (ARGB), else a brush object's number.
    EmfPlusWriter &fillRects(quint32 brush, const QList<QRectF> &rects, bool solid = true, bool compressed = false);
    EmfPlusWriter &drawRects(int pen, const QList<QRectF> &rects);
    EmfPlusWriter &fillPolygon(quint32 brush, const QList<QPointF> &points, bool solid = true, bool relative = false);
    EmfPlusWriter &drawLines(int pen, const QList<QPointF> &points, bool close = false);
    EmfPlusWriter &fillEllipse(quint32 brush, const QRectF &r, bool solid = true);
    EmfPlusWriter &drawEllipse(int pen, const QRectF &r);
    EmfPlusWriter &fillPie(quint32 brush, const QRectF &r, float start, float sweep, bool solid = true);
    EmfPlusWriter &drawArc(int pen, const QRectF &r, float start, float sweep);
    EmfPlusWriter &fillPath(int path, quint32 brush, bool solid = true);
    EmfPlusWriter &drawPath(int path, int pen);
    EmfPlusWriter &fillRegion(int region, quint32 brush, bool solid = true);
    EmfPlusWriter &drawImage(int image, const QRectF &src, const QRectF &dst);
    EmfPlusWriter &drawImagePoints(int image, const QRectF &src, QPointF upperLeft, QPointF upperRight,
                                   QPointF lowerLeft);
    EmfPlusWriter &drawString(int font, quint32 brush, int format, const QString &text, const QRectF &layout,
                              bool solid = true);
    EmfPlusWriter &drawDriverString(int font, quint32 brush, const QString &text, const QList<QPointF> &positions,
                                    bool lookup = true);
    EmfPlusWriter &clear(QRgb argb);

    // --- State
    EmfPlusWriter &setWorldTransform(float m11, float m12, float m21, float m22, float dx, float dy);
    EmfPlusWriter &multiplyWorldTransform(float m11, float m12, float m21, float m22, float dx, float dy,
                                          bool append = false);
    EmfPlusWriter &resetWorldTransform() { return record(0x402B, 0, {}); }
    EmfPlusWriter &translate(float dx, float dy, bool append = false);
    EmfPlusWriter &scale(float sx, float sy, bool append = false);
    EmfPlusWriter &rotate(float degrees, bool append = false);
    EmfPlusWriter &setPageTransform(int unit, float scale);
    EmfPlusWriter &save(quint32 index) { return word(0x4025, 0, index); }
    EmfPlusWriter &restore(quint32 index) { return word(0x4026, 0, index); }
    EmfPlusWriter &beginContainer(const QRectF &dst, const QRectF &src, quint32 index);
    EmfPlusWriter &beginContainerNoParams(quint32 index) { return word(0x4028, 0, index); }
    EmfPlusWriter &endContainer(quint32 index) { return word(0x4029, 0, index); }
    // Clip combine modes: 0 replace, 1 intersect, 2 union, 3 xor, 4 exclude, 5 complement.
    EmfPlusWriter &setClipRect(int mode, const QRectF &r);
    EmfPlusWriter &setClipPath(int mode, int path) { return record(0x4033, quint16(mode << 8 | path), {}); }
    EmfPlusWriter &setClipRegion(int mode, int region) { return record(0x4034, quint16(mode << 8 | region), {}); }
    EmfPlusWriter &resetClip() { return record(0x4031, 0, {}); }
    EmfPlusWriter &getDc() { return record(0x4004, 0, {}); }
    EmfPlusWriter &endOfFile() { return record(0x4002, 0, {}); }

    // The records so far, without the comment around them.
    const QByteArray &stream() const { return m_stream; }
    // Moves the records so far into one EMF+ comment of `emf`.
    EmfPlusWriter &into(EmfWriter &emf);
    // The records in a 48 x 48 picture (or `emf` when given), one comment.
    QByteArray file(EmfWriter emf = EmfWriter());

    static QByteArray brushData(int type, const QList<quint32> &words);
    static void putFloat(QByteArray &out, double v);
    static void putRectF(QByteArray &out, const QRectF &r);

private:
    EmfPlusWriter &word(quint16 type, quint16 flags, quint32 value);
    QByteArray m_stream;
};

} // namespace tessik::test
