// SPDX-License-Identifier: MIT
#include "hostilemetafiles.h"

#include "emfwriter.h"
#include "testsupport.h"
#include "wmfwriter.h"

namespace tessik::test::hostile {

QByteArray patternBrushTiles(int side, int rectangles, bool changeColours)
{
    WmfWriter w;
    w.createPen(5, 0, 0).selectObject(0);
    // DIBCREATEPATTERNBRUSH with BS_PATTERN: a 1-bit Bitmap16 of side x side, checkered bytes.
    QByteArray p;
    put16(p, 3); // BS_PATTERN
    put16(p, 0); // DIB_RGB_COLORS
    const int widthBytes = (side + 15) / 16 * 2;
    for (const int v : { 0, side, side, widthBytes })
        put16(p, quint32(v));
    p.append(char(1)); // planes
    p.append(char(1)); // bits per pixel
    for (int y = 0; y < side; ++y)
        p.append(QByteArray(widthBytes, y % 2 ? char(0xAA) : char(0x55)));
    w.recordBytes(0x0142, p).selectObject(1);
    for (int i = 0; i < rectangles; ++i) {
        const int x = (i * 37) % 990, y = (i * 53) % 990;
        if (changeColours)
            w.setTextColor(qRgb(i % 256, 0, 0));
        w.rectangle(x, y, x + 8, y + 8);
    }
    return w.placeable(0, 0, 1000, 1000, 96);
}

QByteArray polyPolygonEdges(int count, int points, int height)
{
    WmfWriter w;
    w.createPen(5, 0, 0).selectObject(0).createBrush(0, qRgb(0, 0, 200)).selectObject(1);
    QByteArray p;
    put16(p, 1);
    put16(p, quint32(points));
    for (int k = 0; k < points; ++k) {
        put16(p, quint32(k * 1000 / points)); // x steps along, y jumps from top to bottom
        put16(p, quint32(k % 2 ? height : 0));
    }
    for (int i = 0; i < count; ++i)
        w.recordBytes(0x0538, p);
    return w.placeable(0, 0, 1000, 1000, 96);
}

namespace {

QList<QPoint> zigzag(int points, bool across, int side)
{
    QList<QPoint> zig;
    for (int k = 0; k < points; ++k) {
        const int along = int(qint64(k) * (side - 1) / points);
        const int edge = k % 2 ? side - 1 : 0;
        zig << (across ? QPoint(edge, along) : QPoint(along, edge));
    }
    return zig;
}

} // namespace

QByteArray zigzagPolygons(int records, int points, bool across, int side)
{
    WmfWriter w;
    const QList<QPoint> zig = zigzag(points, across, side);
    for (int i = 0; i < records; ++i)
        w.polygon(zig);
    return w.placeable(0, 0, side, side, 96);
}

QByteArray emfZigzags(quint32 type, int records, int points, bool across, int side, int penStyle, int penWidth)
{
    EmfWriter w(side, side);
    if (penStyle != 0 || penWidth != 0)
        w.createPen(1, penStyle, penWidth, 0).selectObject(1).setBkMode(2);
    const QList<QPoint> zig = zigzag(points, across, side);
    for (int i = 0; i < records; ++i) {
        if (type == emrPolyPolygon16)
            w.polyPoly(type, { zig });
        else
            w.poly(type, zig);
    }
    return w.file();
}

QByteArray floodFillRepeats(int count)
{
    WmfWriter w;
    w.createPen(0, 1, 0).selectObject(0).createBrush(1, 0).selectObject(1);
    w.rectangle(2, 2, 398, 398);
    w.createBrush(0, qRgb(255, 0, 0)).createBrush(0, qRgb(0, 0, 255));
    const QList<int> black = colorWords(0);
    for (int i = 0; i < count; ++i) {
        w.selectObject(2 + i % 2);
        w.record(0x0419, { black[0], black[1], 200, 200 }); // FLOODFILL up to the black frame
    }
    return w.placeable(0, 0, 400, 400, 96);
}

QByteArray objectChurn(int count)
{
    WmfWriter w;
    for (int i = 0; i < 16383; ++i)
        w.createPen(0, 1, 0);
    for (int i = 0; i < count; ++i)
        w.deleteObject(16382).createPen(0, 1, 0);
    w.rectangle(0, 0, 10, 10);
    return w.placeable(0, 0, 100, 100, 96);
}

} // namespace tessik::test::hostile
