// How long playing the real metafiles takes, at their natural size and enlarged.

#include "testsupport.h"
#include "wmf/wmfpicture.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QGuiApplication>
#include <QPainter>

using namespace tessik::platform;

namespace {

void playFixture(benchmark::State &state, const char *name, int percent)
{
    QFile file(tessik::test::fixture(QStringLiteral("wmf/") + QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("fixture missing");
        return;
    }
    const WmfReadResult read = readWmf(file.readAll());
    if (!read.ok()) {
        state.SkipWithError("fixture refused");
        return;
    }
    const QSize size = read.picture->naturalSize() * percent / 100;
    QImage image(size, QImage::Format_RGBX8888);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        read.picture->draw(painter, size);
    }
    state.SetLabel(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()).toStdString());
}

} // namespace

BENCHMARK_CAPTURE(playFixture, clock, "imagemagick-clock.wmf", 100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(playFixture, crown, "libgdiplus-test.wmf", 100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(playFixture, cell, "libwmf-cell.wmf", 100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(playFixture, symbolFonts, "wmf2svg-symbol-font-tables.wmf", 100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(playFixture, uemf, "libuemf-test_libuemf_ref.wmf", 100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(playFixture, libwmfTest, "libwmf-test.wmf", 100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(playFixture, clockAt400, "imagemagick-clock.wmf", 400)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
