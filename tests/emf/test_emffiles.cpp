// The enhanced metafiles among the shared fixtures, decoded as the program decodes pictures and
// drawn at their frame's size: their sizes, and the colours another renderer also shows where
// their shapes are (LibreOffice's drawing of them, looked at side by side).

#include "emf/emfplayer.h"
#include "picturedecoder.h"
#include "testsupport.h"

#include <QPainter>

#include <string>

using namespace tessik::platform;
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

constexpr QRgb red = qRgb(255, 0, 0);
constexpr QRgb white = qRgb(255, 255, 255);
constexpr QRgb black = qRgb(0, 0, 0);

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

class EmfFixture : public ::testing::TestWithParam<FixtureCase>
{
};

TEST_P(EmfFixture, IsDrawnAtItsFrameSize)
{
    const FixtureCase &c = GetParam();
    const DecodedPicture decoded = decodePicture(fixture(QStringLiteral("wmf/") + QLatin1String(c.file)));
    ASSERT_TRUE(decoded.ok()) << decoded.error.toStdString();
    ASSERT_NE(decoded.vector, nullptr);
    EXPECT_EQ(decoded.size(), c.natural);
    QImage image(c.natural, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const DrawReport report = decoded.vector->draw(painter, c.natural);
    EXPECT_EQ(report.skipped, 0);
    EXPECT_EQ(report.stopped, QString());
    for (const FixtureProbe &p : c.probes) {
        const QRgb got = image.pixel(p.at) | 0xFF000000u;
        EXPECT_LE(std::abs(qRed(got) - qRed(p.color)) + std::abs(qGreen(got) - qGreen(p.color))
                      + std::abs(qBlue(got) - qBlue(p.color)),
                  6)
            << "at " << p.at.x() << ", " << p.at.y() << ": " << std::hex << got << " instead of " << p.color;
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, EmfFixture, ::testing::ValuesIn(fixtureCases), [](const auto &row) {
    std::string name;
    for (const char *c = row.param.file; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
});

} // namespace
