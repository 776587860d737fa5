// SPDX-License-Identifier: MIT
// How long hostile metafiles take: files of zigzags whose strokes would keep Qt's stroker busy
// for minutes end within the drawing budget through the real tessik-cli, saying they were
// drawn only in part, and a drawing on another thread ends soon after its stop is asked for.

#include "clitesting.h"
#include "emf/emfplayer.h"
#include "hostilemetafiles.h"
#include "picturedecoder.h"
#include "testsupport.h"
#include "vectordrawing.h"
#include "wmf/wmfpicture.h"
#include "workingpicture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <chrono>
#include <optional>
#include <thread>
#include <utility>

using namespace tessik;
using namespace tessik::test;

namespace {

struct SlowFile
{
    const char *name;
    const char *extension;
    QByteArray (*build)();
    bool partial; // the budget ends it
};

QByteArray emfPolyPolygonsAcross()
{
    return hostile::emfZigzags(hostile::emrPolyPolygon16, 166);
}
QByteArray emfPolylinesAcross()
{
    return hostile::emfZigzags(hostile::emrPolyline16, 166);
}
QByteArray emfPolyPolygonsDown()
{
    return hostile::emfZigzags(hostile::emrPolyPolygon16, 166, 3000, false);
}
QByteArray emfWidePolylinesDown()
{
    return hostile::emfZigzags(hostile::emrPolyline16, 166, 3000, false, 1000, 0, 3);
}
QByteArray emfDashedPolylinesAcross()
{
    return hostile::emfZigzags(hostile::emrPolyline16, 166, 3000, true, 1000, 1);
}
QByteArray wmfPolygonsAcross()
{
    return hostile::zigzagPolygons(8);
}
QByteArray wmfPolygonsDown()
{
    return hostile::zigzagPolygons(8, 3000, false);
}

// Unbounded, each took from 10 seconds (the Windows metafile) to three minutes (the 2 MB
// enhanced ones, a second a record).
const SlowFile slowFiles[] = {
    { "EmfPolyPolygonsAcross", ".emf", emfPolyPolygonsAcross, true },
    { "EmfPolylinesAcross", ".emf", emfPolylinesAcross, true },
    { "EmfPolyPolygonsDown", ".emf", emfPolyPolygonsDown, true },
    // A pen three pixels wide: each outline, its sides over every row, took ten seconds to fill.
    { "EmfWidePolylinesDown", ".emf", emfWidePolylinesDown, true },
    // Dashes drawn over their gaps in the opaque background mode: twice the pixels.
    { "EmfDashedPolylinesAcross", ".emf", emfDashedPolylinesAcross, true },
    // Eight polygons fit in the budget at these sizes: drawn whole, and quickly.
    { "WmfPolygonsAcross", ".wmf", wmfPolygonsAcross, false },
    { "WmfPolygonsDown", ".wmf", wmfPolygonsDown, true },
};

QString pictureIn(const QTemporaryDir &dir, const SlowFile &file)
{
    const QString path = dir.filePath(QLatin1String(file.name) + QLatin1String(file.extension));
    writeFileContents(path, file.build());
    return path;
}

} // namespace

class SlowMetafile : public ::testing::TestWithParam<std::tuple<SlowFile, int>>
{
};

TEST_P(SlowMetafile, EndsWithinTheBudgetThroughTheCommandLine)
{
    const auto &[file, percent] = GetParam();
    QTemporaryDir dir;
    const QString picture = pictureIn(dir, file);
    const QString page = dir.filePath(QStringLiteral("page.htm"));
    QElapsedTimer clock;
    clock.start();
    const CliResult run = runCli(
        { QStringLiteral("-q"), QStringLiteral("-s"), QString::number(percent), QStringLiteral("-o"), page, picture },
        CliRunOptions().timeout(30000));
    // About two seconds of drawing at most; a loaded machine gets some room.
    EXPECT_LT(clock.elapsed(), 8000) << file.name << " at " << percent << "%";
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(QFile::exists(page));
    const QString err = QString::fromLocal8Bit(run.err);
    if (file.partial) {
        const QString note = QStringLiteral("tessik-cli: warning: The picture \"%1\" was drawn only in part: drawing "
                                            "stopped because it asks for more work than Tessik spends on one metafile")
                                 .arg(QDir::toNativeSeparators(picture));
        EXPECT_TRUE(err.startsWith(note)) << err.toStdString();
    } else {
        EXPECT_EQ(err, QString());
    }
}

INSTANTIATE_TEST_SUITE_P(Zigzags, SlowMetafile,
                         ::testing::Combine(::testing::ValuesIn(slowFiles), ::testing::Values(100, 300)),
                         [](const auto &row) {
                             return std::string(std::get<0>(row.param).name) + "At"
                                 + std::to_string(std::get<1>(row.param));
                         });

// A drawing asked to stop ends within a record, even where each record takes a second and the
// budget would let it run for minutes.
TEST(DrawingStop, EndsADrawingOnAnotherThreadSoonAfterItIsSet)
{
    for (const QByteArray &bytes : { emfPolylinesAcross(), hostile::zigzagPolygons(200) }) {
        const decoding::DecodedPicture picture = decoding::decodePictureBytes(bytes, QStringLiteral("zigzags"));
        ASSERT_TRUE(picture.value().vector) << picture.errorMessage().toStdString();
        const QSize size = picture.value().vector->naturalSize();
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        decoding::DrawStop stop { false };
        decoding::DrawReport report;
        QElapsedTimer clock;
        clock.start();
        std::thread drawing([&] {
            QPainter painter(&image);
            // Through the metafile players' own interface, with a budget of minutes.
            if (const auto *emf = dynamic_cast<const decoding::EmfPicture *>(picture.value().vector.get()))
                report = emf->draw(painter, size, 1e12, &stop);
            else if (const auto *wmf = dynamic_cast<const decoding::WmfPicture *>(picture.value().vector.get()))
                report = wmf->draw(painter, size, 1e12, &stop);
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stop = true;
        const qint64 stoppedAt = clock.elapsed();
        drawing.join();
        EXPECT_LT(clock.elapsed() - stoppedAt, 1000);
        EXPECT_EQ(report.stopped, QStringLiteral("drawing was stopped"));
        EXPECT_LT(report.played, 100);
    }
}

TEST(DrawingStop, EndsACanvasBeingPlayedWithItsWatch)
{
    const decoding::DecodedPicture picture
        = decoding::decodePictureBytes(emfPolylinesAcross(), QStringLiteral("zigzags.emf"));
    ASSERT_TRUE(picture.value().vector) << picture.errorMessage().toStdString();
    inputs::CanvasWatch watch;
    std::optional<inputs::CanvasResult> result;
    QElapsedTimer clock;
    clock.start();
    std::thread building([&] {
        result = inputs::playOntoCanvas(*picture.value().vector, picture.value().vector->naturalSize() * 3,
                                        QStringLiteral("zigzags.emf"), &watch);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    watch.stop = true;
    const qint64 stoppedAt = clock.elapsed();
    building.join();
    EXPECT_LT(clock.elapsed() - stoppedAt, 1000);
    ASSERT_TRUE(result.has_value());
    ASSERT_FALSE(result->ok());
    EXPECT_TRUE(result->failure().isStopped());
}

// One shape is drawn by Qt without a pause for a stop: one that would take more than a quarter
// of the budget is refused, though the budget as a whole would allow it.
TEST(DrawingStop, OneShapeOfMoreThanAQuarterOfTheBudgetIsRefused)
{
    for (const auto &[points, refused] : { std::pair { 20000, false }, std::pair { 60000, true } }) {
        const decoding::DecodedPicture picture = decoding::decodePictureBytes(
            hostile::emfZigzags(hostile::emrPolyline16, 1, points), QStringLiteral("zigzag.emf"));
        ASSERT_TRUE(picture.value().vector) << picture.errorMessage().toStdString();
        const decoding::DrawReport report
            = drawnOnWhite(*picture.value().vector, picture.value().vector->naturalSize()).report;
        EXPECT_EQ(report.stopped.startsWith(QLatin1String("drawing stopped because it asks for more work")), refused)
            << points << " points: " << report.stopped.toStdString();
    }
}
