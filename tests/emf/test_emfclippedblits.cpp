// SPDX-License-Identifier: MIT
// Bitmaps drawn in strips, as server drawings and printers put them: one picture in strips, each
// strip a blit of its own, under the clip of its strip (the drawing's clip shape cut to the
// strip) or as a band of the bitmap's scan lines. The strips must meet with no light seam
// between them, at the picture's size and scaled.

#include "emf/emfplayer.h"
#include "emfwriter.h"
#include "testcolours.h"
#include "testsupport.h"
#include "vectordrawing.h"

#include <QDir>

#include <cmath>
#include <string>

using namespace tessik::decoding;
using namespace tessik::test;

namespace {

// A picture of 100 x 100 pixels drawn in logical units of a tenth of a pixel, its strips 73
// units (7.3 pixels) tall: their edges fall between pixels.
constexpr int side = 100, units = 10, stripUnits = 73;

enum class Blit { StretchDiBits, BitBlt };
// The clip of each strip: the rows of a circle in the reference device's pixels cut to the strip
// (EXTSELECTCLIPRGN), a rectangle of the strip in logical units (INTERSECTCLIPRECT), or one clip
// path of the circle for all strips.
enum class Clip { RegionPerStrip, RectanglePerStrip, OneCirclePath };

// The rows of a circle filling the picture, from row `top` to before `bottom`, in pixels.
QList<QRect> circleRows(int top, int bottom)
{
    QList<QRect> rows;
    for (int y = top; y < bottom; ++y) {
        const double dy = y + 0.5 - side / 2.0;
        if (std::abs(dy) >= side / 2.0)
            continue;
        const double half = std::sqrt(side * side / 4.0 - dy * dy);
        const int l = int(std::lround(side / 2.0 - half)), r = int(std::lround(side / 2.0 + half));
        if (r > l)
            rows.append(QRect(l, y, r - l, 1));
    }
    return rows;
}

QByteArray stripsUnderClips(Blit kind, Clip clip, QRgb fill)
{
    EmfWriter w(side, side);
    w.setMapMode(8).setWindowExt(side * units, side * units).setViewportExt(side, side);
    if (clip == Clip::OneCirclePath)
        w.beginPath().ellipse(0, 0, side * units, side * units).endPath().selectClipPath(5);
    for (int top = 0; top < side * units; top += stripUnits) {
        const int bottom = std::min(top + stripUnits, side * units);
        w.saveDc();
        if (clip == Clip::RegionPerStrip) {
            // The strip's rows as the device rounds them, where the drawing was made.
            const auto pixel = [](int v) { return int(std::floor(double(v) / units + 0.5)); };
            w.extSelectClipRgn(5, circleRows(pixel(top), pixel(bottom)));
        } else if (clip == Clip::RectanglePerStrip) {
            w.intersectClipRect(0, top, side * units, bottom);
        }
        if (kind == Blit::BitBlt)
            w.bitBlt(0, top, side * units, bottom - top, QList<QRgb>(side * units * (bottom - top), fill));
        else
            w.stretchDiBits(0, top, side * units, bottom - top, 4, 3, QList<QRgb>(12, fill));
        w.restoreDc(-1);
    }
    return w.file();
}

struct StripCase
{
    const char *name;
    Blit kind;
    Clip clip;
    int pixels; // the size drawn at
};

void PrintTo(const StripCase &c, std::ostream *out)
{
    *out << c.name;
}

class ClippedStrips : public ::testing::TestWithParam<StripCase>
{
};

// Every pixel well inside the clip is the strips' colour (a seam shows the white beneath);
// those well outside a circular clip stay white.
TEST_P(ClippedStrips, MeetWithoutSeams)
{
    const StripCase &c = GetParam();
    const EmfReadResult read = readEmf(stripsUnderClips(c.kind, c.clip, red));
    ASSERT_TRUE(read.ok()) << read.errorMessage().toStdString();
    const DrawnPicture d = drawnOnWhite(*read.value(), QSize(c.pixels, c.pixels));
    ASSERT_FALSE(d.image.isNull());
    if (const QByteArray folder = qgetenv("TESSIK_SAVE_PICTURES"); !folder.isEmpty())
        d.image.save(
            QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("clipped-strips-%1.png").arg(c.name)));
    const bool circle = c.clip != Clip::RectanglePerStrip;
    const double centre = c.pixels / 2.0, radius = c.pixels / 2.0, pixel = double(c.pixels) / side;
    int seams = 0, firstSeam = -1;
    for (int y = 0; y < c.pixels; ++y) {
        for (int x = 0; x < c.pixels; ++x) {
            const double r = circle ? std::hypot(x + 0.5 - centre, y + 0.5 - centre) : 0;
            if (r < radius - 2 * pixel && at(d.image, x, y) != red) {
                ++seams;
                if (firstSeam < 0)
                    firstSeam = y;
            } else if (r > radius + 2 * pixel) {
                ASSERT_EQ(at(d.image, x, y), white) << "at " << x << ", " << y << ", outside the clip";
            }
        }
    }
    EXPECT_EQ(seams, 0) << "pixels inside the clip left white, the first on row " << firstSeam;
}

INSTANTIATE_TEST_SUITE_P(
    Blits, ClippedStrips,
    ::testing::Values(StripCase { "RegionPerStripAtItsSize", Blit::StretchDiBits, Clip::RegionPerStrip, side },
                      StripCase { "RegionPerStripEnlarged", Blit::StretchDiBits, Clip::RegionPerStrip, 130 },
                      StripCase { "RegionPerStripReduced", Blit::StretchDiBits, Clip::RegionPerStrip, 77 },
                      StripCase { "RegionPerStripBitBlt", Blit::BitBlt, Clip::RegionPerStrip, 257 },
                      StripCase { "RectanglePerStripAtItsSize", Blit::StretchDiBits, Clip::RectanglePerStrip, side },
                      StripCase { "RectanglePerStripEnlarged", Blit::BitBlt, Clip::RectanglePerStrip, 150 },
                      StripCase { "OneCirclePathEnlarged", Blit::StretchDiBits, Clip::OneCirclePath, 130 }),
    [](const auto &row) { return std::string(row.param.name); });

// SETDIBITSTODEVICE in bands: each record holds some scan lines of the bitmap, from a first one
// counted from the bottom, and draws them where they lie in the whole bitmap.
TEST(BitmapBands, EachBandIsDrawnWhereItsScanLinesLie)
{
    constexpr int width = 40, height = 30, rows = 10;
    EmfWriter w(width, height);
    const QRgb colours[] = { red, green, blue }; // from the bottom band up
    for (int band = 0; band < 3; ++band)
        w.setDiBitsToDevice(0, 0, width, height, band * rows, rows, QList<QRgb>(width * rows, colours[band]));
    const EmfReadResult read = readEmf(w.file());
    ASSERT_TRUE(read.ok()) << read.errorMessage().toStdString();
    for (const int scale : { 1, 3 }) {
        const DrawnPicture d = drawnOnWhite(*read.value(), QSize(width, height) * scale);
        EXPECT_EQ(d.report.skipped, 0);
        for (int y = 0; y < height; ++y) {
            const QRgb wanted = colours[(height - 1 - y) / rows];
            EXPECT_EQ(at(d.image, 20 * scale, y * scale + scale / 2), wanted)
                << "on row " << y << " at " << scale << "x";
        }
    }
}

} // namespace
