// SPDX-License-Identifier: MIT
#pragma once

// Builds small enhanced metafiles record by record, so each behaviour of the player can be
// shown by a file of a few records.
//
// The reference device is an exact 96-dpi screen (9600 pixels over 2540 mm, the header giving
// micrometres too), so in the default mapping one logical unit is one pixel of the picture's
// natural size, and the frame is given in those pixels.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QPoint>
#include <QRect>
#include <QRgb>
#include <QString>

#include <initializer_list>

namespace tessik::test {

class EmfWriter
{
public:
    // A picture of width x height pixels at 96 dpi (its frame in 0.01 mm made from those).
    explicit EmfWriter(int width = 48, int height = 48);

    // Any record: its type and its parameters as 32-bit words, after the type and size.
    EmfWriter &record(quint32 type, std::initializer_list<qint64> words);
    // A record with raw parameter bytes (padded to whole 4-byte words).
    EmfWriter &recordBytes(quint32 type, const QByteArray &parameters);

    // The header's frame (0.01 mm) and reference device, for tests of the natural size.
    EmfWriter &frame(const QRect &hundredthsOfMm)
    {
        m_frame = hundredthsOfMm;
        return *this;
    }
    EmfWriter &device(int widthPixels, int heightPixels, int widthMm, int heightMm);
    // A description in the header, after its extensions or, as some writers put it, straight
    // after the base header of 88 bytes in place of them (then the header has no extensions).
    EmfWriter &description(const QString &text, bool inPlaceOfExtensions = false)
    {
        m_description = text;
        m_descriptionInPlaceOfExtensions = inPlaceOfExtensions;
        return *this;
    }

    // The records named as the GDI calls that write them.
    EmfWriter &setMapMode(int mode) { return record(17, { mode }); }
    EmfWriter &setWindowExt(int w, int h) { return record(9, { w, h }); }
    EmfWriter &setViewportExt(int w, int h) { return record(11, { w, h }); }
    EmfWriter &setWorldTransform(float m11, float m12, float m21, float m22, float dx, float dy);
    EmfWriter &modifyWorldTransform(float m11, float m12, float m21, float m22, float dx, float dy, int mode);
    EmfWriter &createPen(int index, int style, int width, QRgb color);
    EmfWriter &extCreatePen(int index, int style, int width, QRgb color);
    EmfWriter &createBrush(int index, int style, QRgb color, int hatch = 0);
    // A DIB pattern brush of a 32-bit top-down bitmap, its pixels row by row.
    EmfWriter &createDibPatternBrush(int index, int width, int height, const QList<QRgb> &pixels);
    // CREATEMONOBRUSH of a 1-bit bitmap, its rows top-down as bits (the high bit leftmost), with
    // no colour table (DIB_PAL_INDICES), as writers put it.
    EmfWriter &createMonoBrush(int index, int width, const QList<quint8> &rows);
    EmfWriter &createFont(int index, int height, const QString &face, int weight = 400, int escapement = 0);
    EmfWriter &createPalette(int index, const QList<QRgb> &colors);
    EmfWriter &selectObject(quint32 index) { return record(37, { index }); }
    EmfWriter &deleteObject(int index) { return record(40, { index }); }
    EmfWriter &selectPalette(int index) { return record(48, { index }); }
    EmfWriter &setTextColor(QRgb color) { return record(24, { colorRef(color) }); }
    EmfWriter &setBkColor(QRgb color) { return record(25, { colorRef(color) }); }
    EmfWriter &setBkMode(int mode) { return record(18, { mode }); }
    EmfWriter &setTextAlign(int align) { return record(22, { align }); }
    EmfWriter &moveTo(int x, int y) { return record(27, { x, y }); }
    EmfWriter &lineTo(int x, int y) { return record(54, { x, y }); }
    EmfWriter &rectangle(int l, int t, int r, int b) { return record(43, { l, t, r, b }); }
    EmfWriter &ellipse(int l, int t, int r, int b) { return record(42, { l, t, r, b }); }
    EmfWriter &roundRect(int l, int t, int r, int b, int w, int h) { return record(44, { l, t, r, b, w, h }); }
    // Arc (45), chord (46) or pie (47): the box, then the start and end points.
    EmfWriter &arcLike(quint32 type, const QRect &box, QPoint start, QPoint end)
    {
        return record(type,
                      { box.left(), box.top(), box.right(), box.bottom(), start.x(), start.y(), end.x(), end.y() });
    }
    // A poly record of 32-bit (type 2 ... 6) or 16-bit (85 ... 89) points.
    EmfWriter &poly(quint32 type, const QList<QPoint> &points);
    // A poly-poly record, 32-bit (7, 8) or 16-bit (90, 91).
    EmfWriter &polyPoly(quint32 type, const QList<QList<QPoint>> &shapes);
    EmfWriter &beginPath() { return record(59, {}); }
    EmfWriter &endPath() { return record(60, {}); }
    EmfWriter &closeFigure() { return record(61, {}); }
    EmfWriter &fillPath() { return record(62, { 0, 0, -1, -1 }); }
    EmfWriter &strokeAndFillPath() { return record(63, { 0, 0, -1, -1 }); }
    EmfWriter &strokePath() { return record(64, { 0, 0, -1, -1 }); }
    EmfWriter &selectClipPath(int mode) { return record(67, { mode }); }
    EmfWriter &intersectClipRect(int l, int t, int r, int b) { return record(30, { l, t, r, b }); }
    EmfWriter &excludeClipRect(int l, int t, int r, int b) { return record(29, { l, t, r, b }); }
    // EXTSELECTCLIPRGN with a region of the given rectangles (none: the whole picture again).
    EmfWriter &extSelectClipRgn(int mode, const QList<QRect> &rects);
    // FILLRGN with the brush at `brush`.
    EmfWriter &fillRgn(int brush, const QList<QRect> &rects);
    EmfWriter &saveDc() { return record(33, {}); }
    EmfWriter &restoreDc(int n) { return record(34, { n }); }
    EmfWriter &setPixel(int x, int y, QRgb color) { return record(15, { x, y, colorRef(color) }); }
    // EXTTEXTOUTW: the reference point, the options (and their rectangle), the spacing array,
    // the graphics mode (1 GM_COMPATIBLE, 2 GM_ADVANCED).
    EmfWriter &extTextOutW(int x, int y, const QString &text, int options = 0, const QRect &rect = QRect(),
                           const QList<int> &dx = {}, int graphicsMode = 1);
    // POLYTEXTOUTW: several texts at their reference points, without options or spacing.
    EmfWriter &polyTextOutW(const QList<QPair<QPoint, QString>> &texts);
    // STRETCHDIBITS of a 32-bit top-down bitmap onto (x, y, w, h), raster operation SRCCOPY.
    EmfWriter &stretchDiBits(int x, int y, int w, int h, int width, int height, const QList<QRgb> &pixels,
                             quint32 rop = 0x00CC0020);
    // SETDIBITSTODEVICE of `rows` scan lines of a bottom-up 32-bit bitmap `height` rows tall,
    // from its scan line `firstScan` (counted from the bottom), as printers send a bitmap in
    // bands: the whole bitmap is the source rectangle, drawn with its top left at (x, y); the
    // pixels are the band's, top row first.
    EmfWriter &setDiBitsToDevice(int x, int y, int width, int height, int firstScan, int rows,
                                 const QList<QRgb> &pixels);
    // BITBLT of a 32-bit top-down bitmap (or, with no pixels, a pattern fill of the brush).
    EmfWriter &bitBlt(int x, int y, int width, int height, const QList<QRgb> &pixels, quint32 rop = 0x00CC0020);
    // MASKBLT of a 32-bit bitmap through a one-row 1-bit mask: the bitmap where the mask is 1,
    // the destination left alone where it is 0.
    EmfWriter &maskBlt(int x, int y, const QList<QRgb> &pixels, const QList<bool> &mask);
    // ALPHABLEND of a 32-bit bitmap with its own alpha (pixels as ARGB, not premultiplied).
    EmfWriter &alphaBlend(int x, int y, int width, int height, const QList<QRgb> &pixels, int constantAlpha = 255);
    // GRADIENTFILL: vertices (a point and its colour) and shapes (two vertex numbers for the
    // rectangle modes 0 and 1, three for the triangle mode 2).
    EmfWriter &gradientFill(int mode, const QList<QPair<QPoint, QRgb>> &vertices, const QList<QList<int>> &shapes);
    // A GDI comment of raw data, and one holding `count` EMF+ records.
    EmfWriter &comment(const QByteArray &data);
    EmfWriter &emfPlusComment(int count);

    // The file: the header, the records, the end-of-file record.
    QByteArray file() const;
    // Without the end-of-file record (for truncated files).
    QByteArray fileWithoutEnd() const;

    static quint32 colorRef(QRgb color) { return quint32(qRed(color) | qGreen(color) << 8 | qBlue(color) << 16); }

private:
    QByteArray m_records;
    int m_count = 0;
    QRect m_frame;
    int m_devW = 9600, m_devH = 9600, m_mmW = 2540, m_mmH = 2540;
    QString m_description;
    bool m_descriptionInPlaceOfExtensions = false;
};

// A 40-byte BITMAPINFOHEADER and 32-bit top-down pixels (BGRA) for `pixels`.
QByteArray dib32(int width, int height, const QList<QRgb> &pixels);

} // namespace tessik::test
