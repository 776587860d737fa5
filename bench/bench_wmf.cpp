// SPDX-License-Identifier: MIT
// How long playing the real metafiles takes, at their natural size and enlarged, and how long
// the costly hostile ones take before the drawing budget stops them (about two seconds at their
// natural size, proportional to the canvas when scaled).

#include "hostilemetafiles.h"
#include "picturedecoder.h"
#include "testsupport.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QGuiApplication>
#include <QPainter>

#include <map>

using namespace tessik::decoding;

namespace {

// Times the drawing of metafiles and nothing before it: the bytes are decoded and the canvas
// allocated once, and the measured loop only clears the canvas to white and draws. Fixture cases
// read their bytes from a file, hostile cases get them from a builder function, and both end in
// the same drawing routine. The QGuiApplication made in main must exist before a case runs,
// because the drawing may need its fonts. A case that can't get a vector picture is reported as
// skipped and the others still run.
void play(benchmark::State &state, const QByteArray &bytes, int percent)
{
    const DecodedPicture read = decodePictureBytes(bytes, QStringLiteral("bench"));
    if (!read.ok() || !read.value().vector) {
        state.SkipWithError("fixture refused");
        return;
    }
    const VectorPicture &vector = *read.value().vector;
    // QSize rounds after each operation, so multiplying comes first: a width of 110 at 300 percent
    // gives 33000, then 330, while dividing first would round 1.1 to 1 and give 300.
    const QSize size = vector.naturalSize() * percent / 100;
    QImage image(size, QImage::Format_RGB32); // as the canvas is drawn
    DrawReport report;
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        report = vector.draw(painter, size);
    }
    // The report is overwritten in each iteration, so the label tells whether the last drawing was
    // stopped.
    state.SetLabel(QStringLiteral("%1 x %2%3")
                       .arg(size.width())
                       .arg(size.height())
                       .arg(report.stopped.isEmpty() ? QString() : QStringLiteral(", stopped"))
                       .toStdString());
}

void playFixture(benchmark::State &state, const char *name, int percent)
{
    QFile file(tessik::test::fixture(QStringLiteral("wmf/") + QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("fixture missing");
        return;
    }
    play(state, file.readAll(), percent);
}

void playHostile(benchmark::State &state, QByteArray (*build)(), int percent)
{
    // Keyed by the builder's address, so the 100 and 400 percent cases of one builder share its
    // bytes, and the library's repeated calls while it settles on an iteration count don't build
    // them again.
    static std::map<QByteArray (*)(), QByteArray> files;
    if (!files.count(build))
        files[build] = build();
    play(state, files[build], percent);
}

QByteArray patternBrushTiles()
{
    return tessik::test::hostile::patternBrushTiles();
}
QByteArray polyPolygonEdges()
{
    return tessik::test::hostile::polyPolygonEdges();
}
QByteArray floodFillRepeats()
{
    return tessik::test::hostile::floodFillRepeats();
}
QByteArray objectChurn()
{
    return tessik::test::hostile::objectChurn();
}
// Fixes the two arguments of emfZigzags, since playHostile takes and caches by a function without
// parameters.
QByteArray emfPolylineZigzags()
{
    return tessik::test::hostile::emfZigzags(tessik::test::hostile::emrPolyline16, 166);
}

} // namespace

BENCHMARK_CAPTURE(playFixture, clock, "imagemagick-clock.wmf", 100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(playFixture, crown, "libgdiplus-test.wmf", 100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(playFixture, cell, "libwmf-cell.wmf", 100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(playFixture, symbolFonts, "wmf2svg-symbol-font-tables.wmf", 100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(playFixture, uemf, "libuemf-test_libuemf_ref.wmf", 100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(playFixture, libwmfTest, "libwmf-test.wmf", 100)->Unit(benchmark::kMillisecond);
// Four times the width and height, so 16 times the pixels of the clock case above.
BENCHMARK_CAPTURE(playFixture, clockAt400, "imagemagick-clock.wmf", 400)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(playFixture, uemfAt400, "libuemf-test_libuemf_ref.wmf", 400)->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(playHostile, patternBrushTiles, patternBrushTiles, 100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(playHostile, polyPolygonEdges, polyPolygonEdges, 100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(playHostile, polyPolygonEdgesAt400, polyPolygonEdges, 400)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(playHostile, floodFillRepeats, floodFillRepeats, 100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(playHostile, objectChurn, objectChurn, 100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(playHostile, emfPolylineZigzags, emfPolylineZigzags, 100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(playHostile, emfPolylineZigzagsAt300, emfPolylineZigzags, 300)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Has to come before the application object, which chooses its platform plugin when
    // constructed; it replaces any value set in the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
