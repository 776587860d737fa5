// SPDX-License-Identifier: MIT
// The enhanced metafiles among the shared fixtures, decoded as the program decodes pictures and
// drawn at their frame's size: their sizes, and the colours another renderer also shows where
// their shapes are (LibreOffice's drawing of them, looked at side by side).

#include "clitesting.h"
#include "emf/emfplayer.h"
#include "emfpluswriter.h"
#include "emfwriter.h"
#include "picturedecoder.h"
#include "testcolours.h"
#include "testsupport.h"
#include "vectordrawing.h"
#include "wmfwriter.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QTemporaryDir>

#include <string>

using namespace tessik::decoding;
using namespace tessik::test;

namespace {

struct FixtureProbe
{
    QPoint at;
    QRgb color;
};

struct FixtureCase
{
    const char *file; // in ../shared/fixtures/wmf
    QSize natural;
    std::vector<FixtureProbe> probes;
};

void PrintTo(const FixtureCase &c, std::ostream *out)
{
    *out << c.file;
}

const FixtureCase fixtureCases[] = {
    // a red circle with a black outline, drawn with a path of Bezier curves (an extended pen)
    { "pillow-drawing.emf",
      QSize(110, 110),
      { { { 55, 55 }, red }, { { 3, 3 }, white }, { { 106, 106 }, white }, { { 30, 30 }, red } } },
    // A4 landscape in 0.01 mm (its frame above the origin, y up): a pale yellow page with a
    // black frame, a red T at the top, a red L at the left, a 10 x 10 colour bitmap at the
    // bottom right, and corner labels
    { "libuemf-test_mm_himetric_ref.emf",
      QSize(1123, 794),
      { { { 560, 60 }, red },
        { { 560, 200 }, red },
        { { 60, 400 }, red },
        { { 120, 480 }, red },
        { { 300, 400 }, qRgb(255, 255, 170) },
        { { 905, 600 }, red },
        { { 1055, 745 }, qRgb(0, 0, 255) },
        { { 905, 745 }, black } } },
    // an orange square with white boxes outlined in black, drawn from one 32-bit DIB
    { "libgdiplus-test.emf",
      QSize(73, 71),
      { { { 1, 1 }, qRgb(255, 128, 0) }, { { 15, 30 }, white }, { { 71, 34 }, qRgb(255, 128, 0) } } },
};

class EmfFixture : public tessik::test::CorpusTestWithParam<FixtureCase>
{
};

TEST_P(EmfFixture, IsDrawnAtItsFrameSize)
{
    const FixtureCase &c = GetParam();
    const DecodedPicture decoded = decodePicture(fixture(QStringLiteral("wmf/") + QLatin1String(c.file)));
    ASSERT_TRUE(decoded.ok()) << decoded.errorMessage().toStdString();
    ASSERT_NE(decoded.value().vector, nullptr);
    EXPECT_EQ(decoded.value().size(), c.natural);
    const DrawnPicture drawn = drawnOnWhite(*decoded.value().vector, c.natural);
    EXPECT_EQ(drawn.report.skipped, 0);
    EXPECT_EQ(drawn.report.stopped, QString());
    for (const FixtureProbe &p : c.probes) {
        const QRgb got = at(drawn.image, p.at.x(), p.at.y());
        EXPECT_LE(colourDistance(got, p.color), 6)
            << "at " << p.at.x() << ", " << p.at.y() << ": " << std::hex << got << " instead of " << p.color;
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, EmfFixture, ::testing::ValuesIn(fixtureCases),
                         [](const auto &row) { return testName(row.param.file); });

} // namespace

// ---------------------------------------------------------------------------------------------
// End to end: tessik-cli makes the same page of an enhanced metafile as of the Windows
// metafile that draws the same shapes.

namespace {

QByteArray pageOf(const QString &picture)
{
    const CliResult run = runCli({ QStringLiteral("-q"), QStringLiteral("-s"), QStringLiteral("50"),
                                   QStringLiteral("-o"), QStringLiteral("-"), picture });
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    return run.out;
}

} // namespace

TEST(EmfPage, IsTheSameAsTheWindowsMetafilesOfTheSameShapes)
{
    QTemporaryDir dir;
    // Left half red, right half blue, a green square in the middle: 48 x 48 pixels.
    EmfWriter emf(48, 48);
    emf.createPen(1, 5, 0, 0).selectObject(1);
    emf.createBrush(2, 0, qRgb(255, 0, 0)).selectObject(2).rectangle(0, 0, 24, 48);
    emf.createBrush(3, 0, qRgb(0, 0, 255)).selectObject(3).rectangle(24, 0, 48, 48);
    emf.createBrush(4, 0, qRgb(0, 255, 0)).selectObject(4).rectangle(16, 16, 32, 32);
    WmfWriter wmf;
    wmf.createPen(5, 0, 0).selectObject(0);
    wmf.createBrush(0, qRgb(255, 0, 0)).selectObject(1).rectangle(0, 0, 24, 48);
    wmf.createBrush(0, qRgb(0, 0, 255)).selectObject(2).rectangle(24, 0, 48, 48);
    wmf.createBrush(0, qRgb(0, 255, 0)).selectObject(3).rectangle(16, 16, 32, 32);
    writeFileContents(dir.filePath(QStringLiteral("shapes.emf")), emf.file());
    writeFileContents(dir.filePath(QStringLiteral("shapes.wmf")), wmf.placeable(0, 0, 48, 48, 96));

    const QByteArray fromEmf = pageOf(dir.filePath(QStringLiteral("shapes.emf")));
    EXPECT_TRUE(fromEmf.contains("#FF0000"));
    EXPECT_TRUE(fromEmf.contains("#0000FF"));
    EXPECT_TRUE(fromEmf.contains("#00FF00"));
    EXPECT_TRUE(pageEquals(pageOf(dir.filePath(QStringLiteral("shapes.wmf"))).toStdString(), fromEmf.toStdString()));
}

// Text needs the toolkit's fonts: tessik-cli makes them ready for an enhanced metafile too.
TEST(EmfPage, ItsTextIsDrawn)
{
    QTemporaryDir dir;
    EmfWriter emf(96, 48);
    emf.createFont(1, -40, QStringLiteral("DejaVu Sans")).selectObject(1).setBkMode(1);
    emf.setTextColor(qRgb(255, 0, 0)).extTextOutW(4, 4, QStringLiteral("HHH"));
    writeFileContents(dir.filePath(QStringLiteral("text.emf")), emf.file());
    EXPECT_TRUE(pageOf(dir.filePath(QStringLiteral("text.emf"))).contains("#FF0000"));
}

// As for Windows metafiles, a picture drawn only in part says so.
TEST(EmfPage, DrawnInPartSaysSo)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("part.emf"));
    writeFileContents(path, EmfWriter().record(200, {}).selectObject(9).rectangle(0, 0, 5, 5).file());
    const CliResult run = runCli({ QStringLiteral("-o"), dir.filePath(QStringLiteral("page.htm")), path });
    EXPECT_EQ(run.exitCode, 0);
    const QString err = QString::fromUtf8(run.err);
    EXPECT_TRUE(err.contains(QLatin1String("was drawn only in part: 2 of its records were not drawn")))
        << err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("page.htm"))));
}

// A file of EMF+ records only makes the page of the same shapes drawn by plain records, and
// one with a record not drawn says so.
TEST(EmfPage, OfEmfPlusRecordsIsTheSameAsOfPlainRecords)
{
    QTemporaryDir dir;
    // A rectangle without an outline leaves out its right and bottom edges in GDI.
    EmfWriter emf(48, 48);
    emf.createPen(1, 5, 0, 0).selectObject(1);
    emf.createBrush(2, 0, qRgb(255, 0, 0)).selectObject(2).rectangle(0, 0, 25, 49);
    emf.createBrush(3, 0, qRgb(0, 0, 255)).selectObject(3).rectangle(24, 0, 49, 49);
    emf.createBrush(4, 0, qRgb(0, 255, 0)).selectObject(4).rectangle(16, 16, 33, 33);
    EmfPlusWriter plus;
    plus.solidBrush(0, 0xFF0000FF)
        .fillRects(0xFFFF0000, { { 0, 0, 24, 48 } })
        .fillRects(0, { { 24, 0, 24, 48 } }, false)
        .fillRects(0xFF00FF00, { { 16, 16, 16, 16 } });
    writeFileContents(dir.filePath(QStringLiteral("plain.emf")), emf.file());
    writeFileContents(dir.filePath(QStringLiteral("plus.emf")), plus.file());
    const QByteArray fromPlus = pageOf(dir.filePath(QStringLiteral("plus.emf")));
    EXPECT_TRUE(fromPlus.contains("#FF0000"));
    EXPECT_TRUE(fromPlus.contains("#00FF00"));
    EXPECT_TRUE(pageEquals(pageOf(dir.filePath(QStringLiteral("plain.emf"))).toStdString(), fromPlus.toStdString()));

    const QString part = dir.filePath(QStringLiteral("part.emf"));
    writeFileContents(
        part, EmfPlusWriter().record(0x4038, 0, QByteArray(20, '\0')).fillRects(0xFFFF0000, { { 0, 0, 5, 5 } }).file());
    const CliResult run = runCli({ QStringLiteral("-o"), dir.filePath(QStringLiteral("page.htm")), part });
    EXPECT_EQ(run.exitCode, 0);
    const QString err = QString::fromUtf8(run.err);
    EXPECT_TRUE(err.contains(QLatin1String("was drawn only in part: 1 of its records was not drawn")))
        << err.toStdString();
}

TEST(EmfPage, AHostileOneIsRefusedNamingTheFileAndTheFault)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cut.emf"));
    writeFileContents(path, EmfWriter().rectangle(0, 0, 5, 5).file().left(120));
    const CliResult run = runCli({ QStringLiteral("-o"), dir.filePath(QStringLiteral("page.htm")), path });
    EXPECT_EQ(run.exitCode, 1);
    const QString err = QString::fromUtf8(run.err);
    EXPECT_TRUE(err.contains(QDir::toNativeSeparators(path))) << err.toStdString();
    EXPECT_TRUE(err.contains(QLatin1String("record 2 at byte 108 of the enhanced metafile (EMR_RECTANGLE) runs past "
                                           "the end of the file")))
        << err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("page.htm"))));
}
