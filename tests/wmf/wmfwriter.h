// SPDX-License-Identifier: MIT
#pragma once

// Builds small Windows metafiles record by record, so each behaviour of the player can be shown
// by a file of a few records.

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QRgb>

#include <initializer_list>

namespace tessik::test {

// Appends a logical palette as both kinds of metafile hold it: the version (0x300), the number
// of entries, and each entry as red, green, blue and no flags.
void putLogPalette(QByteArray &out, const QList<QRgb> &colors);

class WmfWriter
{
public:
    // Any record: its function and its parameter words, in file order.
    WmfWriter &record(quint16 function, std::initializer_list<int> words);
    // A record with raw parameter bytes (padded to whole words).
    WmfWriter &recordBytes(quint16 function, const QByteArray &parameters);
    // Raw bytes appended as they are (for damaged records).
    WmfWriter &raw(const QByteArray &bytes);

    // The records named as the GDI calls that write them; coordinates in natural order.
    WmfWriter &setMapMode(int mode) { return record(0x0103, { mode }); }
    WmfWriter &setWindowOrg(int x, int y) { return record(0x020B, { y, x }); }
    WmfWriter &setWindowExt(int width, int height) { return record(0x020C, { height, width }); }
    WmfWriter &setViewportExt(int width, int height) { return record(0x020E, { height, width }); }
    WmfWriter &createPen(int style, int width, QRgb color);
    WmfWriter &createBrush(int style, QRgb color, int hatch = 0);
    WmfWriter &createFont(int height, const QByteArray &face, int weight = 400, int escapement = 0, int width = 0);
    WmfWriter &createPalette(const QList<QRgb> &colors);
    WmfWriter &selectObject(int index) { return record(0x012D, { index }); }
    WmfWriter &deleteObject(int index) { return record(0x01F0, { index }); }
    WmfWriter &rectangle(int left, int top, int right, int bottom)
    {
        return record(0x041B, { bottom, right, top, left });
    }
    WmfWriter &ellipse(int left, int top, int right, int bottom)
    {
        return record(0x0418, { bottom, right, top, left });
    }
    WmfWriter &polygon(const QList<QPoint> &points);
    WmfWriter &textOut(int x, int y, const QByteArray &text);
    WmfWriter &setTextAlign(int align) { return record(0x012E, { align }); }
    WmfWriter &setTextColor(QRgb color);
    WmfWriter &setBkMode(int mode) { return record(0x0102, { mode }); }
    WmfWriter &intersectClipRect(int l, int t, int r, int b) { return record(0x0416, { b, r, t, l }); }
    WmfWriter &excludeClipRect(int l, int t, int r, int b) { return record(0x0415, { b, r, t, l }); }
    WmfWriter &saveDc() { return record(0x001E, {}); }
    WmfWriter &restoreDc(int n) { return record(0x0127, { n }); }
    WmfWriter &setRop2(int mode) { return record(0x0104, { mode }); }

    // The file: the metafile header, the records, the end-of-file record. The placeable form
    // puts the 22-byte placeable header (bounding box, units per inch, checksum) in front.
    QByteArray plain() const;
    QByteArray placeable(int left, int top, int right, int bottom, int unitsPerInch) const;

    // Without the end-of-file record (for truncated files).
    QByteArray plainWithoutEnd() const;

private:
    QByteArray m_records;
};

// A colour as the 2 words of a metafile colour reference (red, green, blue, flags).
QList<int> colorWords(QRgb color);

} // namespace tessik::test
