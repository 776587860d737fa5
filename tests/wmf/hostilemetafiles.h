// SPDX-License-Identifier: MIT
#pragma once

// Metafiles that cost far more to draw than their size suggests, one per kind of cost, for the
// tests that show the drawing budget counts that cost, the benchmarks that time it, and the
// bad-input corpus (tests/data/bad-input/wmf/ and emf/ hold them as written by these functions).

#include <QByteArray>
#include <QtGlobal>

namespace tessik::test::hostile {

// A monochrome pattern brush of side x side pixels, then `rectangles` small boxes filled with it
// (each fill would convert the whole pattern to the text and background colours). With
// `changeColours` the text colour changes before every box, so each needs a new conversion.
QByteArray patternBrushTiles(int side = 2048, int rectangles = 1000, bool changeColours = false);

// `count` poly-polygons of `points` points each, zigzags from the top of the 1000 x 1000 picture
// down `height` rows (every edge spans them all, which is what the rasteriser pays for).
QByteArray polyPolygonEdges(int count = 3000, int points = 50, int height = 999);

// Zigzags drawn with the default pen over a side x side picture, `records` shapes of `points`
// points each: `across`, every segment runs from the left edge to the right one, a third of a
// row lower each time (what a one-pixel pen pays for, pixel by pixel); otherwise every segment
// runs from the top to the bottom (what filling and wide pens pay for, row by row).
// A Windows metafile of POLYGON records...
QByteArray zigzagPolygons(int records, int points = 3000, bool across = true, int side = 1000);
// ...and an enhanced metafile of EMR_POLYPOLYGON16 (91, one polygon each) or EMR_POLYLINE16 (87)
// records: 166 of them make 2 MB. With a `penStyle` or `penWidth`, a pen of that style and width
// (logical units, which are pixels at the natural size) is made and selected first, with the
// opaque background mode (so dashes have their gaps drawn too).
QByteArray emfZigzags(quint32 type, int records, int points = 3000, bool across = true, int side = 1000,
                      int penStyle = 0, int penWidth = 0);
inline constexpr quint32 emrPolyPolygon16 = 91;
inline constexpr quint32 emrPolyline16 = 87;

// A framed box filled by flood fills `count` times, alternating two brushes.
QByteArray floodFillRepeats(int count = 10000);

// The object table filled to its last slot, then the last object deleted and created again
// `count` times (each creation looks for the lowest free slot).
QByteArray objectChurn(int count = 200000);

} // namespace tessik::test::hostile
