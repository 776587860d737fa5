// SPDX-License-Identifier: MIT
// SETDIBTODEV in bands, as printers send a bitmap: each record holds some scan lines of the
// bitmap its header describes, from a first one counted from the bottom, and draws them where
// they lie in the whole bitmap.

#include "testcolours.h"
#include "testsupport.h"
#include "vectordrawing.h"
#include "wmf/wmfpicture.h"
#include "wmfwriter.h"

using namespace tessik::decoding;
using namespace tessik::test;

namespace {

constexpr int width = 40, height = 30, rows = 10;

// SETDIBTODEV of `rows` scan lines from `first` of a bottom-up 32-bit bitmap `height` rows tall,
// all of `colour`; the whole bitmap is the source rectangle, drawn at the top left.
void band(WmfWriter &w, int first, QRgb colour)
{
    QByteArray p;
    for (const int v : { 0, rows, first, 0, 0, height, width, 0, 0 }) // colour use ... x
        put16(p, quint32(v) & 0xFFFF);
    for (const quint32 v : { 40u, quint32(width), quint32(height) })
        put32(p, v);
    put16(p, 1);
    put16(p, 32);
    for (int i = 0; i < 6; ++i)
        put32(p, 0);
    for (int i = 0; i < width * rows; ++i) {
        for (const int c : { qBlue(colour), qGreen(colour), qRed(colour), 0 })
            p.append(char(c));
    }
    w.recordBytes(0x0D33, p);
}

TEST(WmfBitmapBands, EachBandIsDrawnWhereItsScanLinesLie)
{
    WmfWriter w;
    const QRgb colours[] = { red, green, blue }; // from the bottom band up
    for (int i = 0; i < 3; ++i)
        band(w, i * rows, colours[i]);
    const WmfReadResult read = readWmf(w.placeable(0, 0, width, height, 96));
    ASSERT_TRUE(read.ok()) << read.errorMessage().toStdString();
    for (const int scale : { 1, 3 }) {
        const DrawnPicture d = drawnOnWhite(*read.value(), QSize(width, height) * scale);
        EXPECT_EQ(d.report.skipped, 0);
        for (int y = 0; y < height; ++y) {
            EXPECT_EQ(at(d.image, 20 * scale, y * scale + scale / 2), colours[(height - 1 - y) / rows])
                << "on row " << y << " at " << scale << "x";
        }
    }
}

} // namespace
