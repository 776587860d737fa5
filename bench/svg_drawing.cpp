// SPDX-License-Identifier: MIT
// Not a Google Benchmark: SVG drawing timed by page size and by threads, for the choice of
// when to share bands among threads (svgbands.h) and for bench/svg-compare.sh.
//
//   tessik-svg-bench write FOLDER   writes the drawings: 5,000 paths and desktop-like icons
//   tessik-svg-bench [RUNS]         times reading each, then drawing it at each scale on 1 to
//                                   4 threads and with the threads chosen as a page would
//                                   ("auto"), within the page's budget: median and range of
//                                   RUNS runs (default 5), ms
//   tessik-svg-bench versus RUNS [FILE...]
//                                   reading and drawing each (and each FILE, at 100 % and
//                                   999 %) by Qt SVG, aliased and whole (qtsvgdrawing.h), and
//                                   as a page does (readSvg, then the picture's draw within its
//                                   budget), in pairs whose order changes every run: medians
//                                   and ranges in ms, and of the ratio within each pair (one
//                                   pair where Qt SVG takes more than 10 s)

#include "costlysvg.h"
#include "svg/svgbands.h"
#include "svg/svgpicture.h"
#include "svg/svgrenderer.h"
#include "svg/svgthreads.h"

#if TESSIK_BENCH_QT_SVG
#include "qtsvgdrawing.h"
#endif

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

using namespace tessik::decoding;

namespace {

// An icon as desktop themes draw them: a gradient body cut by a clip path, a mask, a soft
// shadow, strokes and a small emblem, on a 48-unit view box shown at `side` pixels.
QByteArray icon(int variant, int side)
{
    // Variants 0 to 4 give hues 30, 90, 150, 210 and 270 degrees.
    const QByteArray hue = QByteArray::number(30 + variant * 60);
    const QByteArray s = QByteArray::number(side);
    // Only width and height depend on `side`; the view box stays at 48 units, so at 256 pixels a
    // unit covers about 5.3 pixels. The mask cuts a hole of radius 9 where the emblem of radius 6
    // sits, which leaves a gap around it. The shadow filter is on the outer group, so it works on
    // the finished outline, hole and emblem included.
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"" + s
        + "\" height=\"" + s
        + "\" viewBox=\"0 0 48 48\"><defs>"
          "<linearGradient id=\"body\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\"><stop offset=\"0\" stop-color=\"hsl("
        + hue + ",70%,60%)\"/><stop offset=\"1\" stop-color=\"hsl(" + hue
        + ",70%,35%)\"/></linearGradient>"
          "<radialGradient id=\"shine\" cx=\"30%\" cy=\"25%\" r=\"60%\"><stop offset=\"0\" stop-color=\"#fff\" "
          "stop-opacity=\".8\"/><stop offset=\"1\" stop-color=\"#fff\" stop-opacity=\"0\"/></radialGradient>"
          "<clipPath id=\"round\"><rect x=\"4\" y=\"4\" width=\"40\" height=\"40\" rx=\"7\"/></clipPath>"
          "<mask id=\"fade\"><rect width=\"48\" height=\"48\" fill=\"#fff\"/><circle cx=\"36\" cy=\"36\" r=\"9\" "
          "fill=\"#000\"/></mask>"
          "<filter id=\"shadow\" x=\"-20%\" y=\"-20%\" width=\"140%\" height=\"140%\"><feGaussianBlur "
          "in=\"SourceAlpha\" stdDeviation=\"1.5\"/><feOffset dy=\"1\"/><feComponentTransfer><feFuncA "
          "type=\"linear\" slope=\".4\"/></feComponentTransfer><feMerge><feMergeNode/><feMergeNode "
          "in=\"SourceGraphic\"/></feMerge></filter>"
          "</defs><g filter=\"url(#shadow)\"><g clip-path=\"url(#round)\" mask=\"url(#fade)\">"
          "<rect width=\"48\" height=\"48\" fill=\"url(#body)\"/><rect width=\"48\" height=\"24\" "
          "fill=\"url(#shine)\"/>"
          "<path d=\"M10 30 C 16 14, 32 14, 38 30\" fill=\"none\" stroke=\"#fff\" stroke-width=\"3\" "
          "stroke-linecap=\"round\"/></g>"
          "<rect x=\"4.5\" y=\"4.5\" width=\"39\" height=\"39\" rx=\"6.5\" fill=\"none\" stroke=\"#000\" "
          "stroke-opacity=\".3\"/>"
          "<circle cx=\"36\" cy=\"36\" r=\"6\" fill=\"#2a8\" stroke=\"#fff\" stroke-width=\"1.5\"/>"
          "<path d=\"M33 36 l2 2 l4 -4\" fill=\"none\" stroke=\"#fff\" stroke-width=\"1.5\"/></g></svg>";
}

struct Drawing
{
    // Not owned: it points to a string literal or into argv, and both last as long as the program.
    const char *name;
    QByteArray document;
    // Scales to draw at, in percent of the document's natural size.
    std::vector<int> percents;
};

std::vector<Drawing> drawings()
{
    std::vector<Drawing> all { { "paths5000", tessik::test::svgOf5000Paths(), { 100, 300, 999 } } };
    static const char *const names[] = { "icon-folder", "icon-mail", "icon-music", "icon-text", "icon-settings" };
    for (int i = 0; i < 5; ++i)
        all.push_back({ names[i], icon(i, 48), { 100, 999 } });
    // The same drawing as icon-music (variant 2) with a larger natural size, so the two differ
    // only in pixels.
    all.push_back({ "icon-256", icon(2, 256), { 100, 999 } });
    return all;
}

// Takes a copy because it sorts. With an even count it returns the upper of the two middle values
// (index 2 of 4). The list must not be empty, which callers ensure by making at least one run.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Ends without a line break, so that several summaries can share one row.
void printSummary(const char *label, std::vector<double> v)
{
    std::printf("  %s %.2f (%.2f-%.2f)", label, median(v), *std::min_element(v.begin(), v.end()),
                *std::max_element(v.begin(), v.end()));
}

#if TESSIK_BENCH_QT_SVG
// Returns the exit status for main: 1 at the first document that either side cannot read, which
// leaves the remaining ones undrawn.
int versus(int runs, const std::vector<Drawing> &all)
{
    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    std::printf("%-24s %6s  %s\n", "drawing", "scale", "Qt SVG ms, Tessik ms, Tessik / Qt: median (min-max)");
    for (const Drawing &d : all) {
        // Read once off the clock, for the natural size and to learn whether the document can be
        // read at all; the timed readings below rely on this check and do not repeat it.
        const SvgReadResult probe = readSvg(d.document);
        if (!probe.ok()) {
            std::fprintf(stderr, "%s: %s\n", d.name, qPrintable(probe.failure().reason()));
            return 1;
        }
        for (const int percent : d.percents) {
            // Multiplied before dividing, so rounding happens once, at the end: 48 pixels at 999 %
            // are 47952 / 100, which becomes 480.
            const QSize size = probe.value()->naturalSize() * percent / 100;
            QImage image(size, QImage::Format_RGB32);
            std::vector<double> qt;
            std::vector<double> ours;
            std::vector<double> ratios;
            bool partial = false;
            for (int r = 0; r < runs; ++r) {
                double qtTime = 0;
                double ourTime = 0;
                // One turn for each renderer. The parity of turn plus run decides which goes
                // first: Qt SVG in run 0, Tessik in run 1, and so on, so that neither always gets
                // the caches the other has warmed.
                for (int turn = 0; turn < 2; ++turn) {
                    // Both start from the same white page, filled before the clock starts;
                    // drawWithQtSvg does not clear the image itself.
                    image.fill(Qt::white);
                    const Clock::time_point start = Clock::now();
                    if ((turn + r) % 2 == 0) {
                        if (!drawWithQtSvg(d.document, image)) {
                            std::fprintf(stderr, "%s: Qt SVG cannot read it\n", d.name);
                            return 1;
                        }
                        qtTime = ms(Clock::now() - start);
                    } else {
                        // Read again inside the timed span, because drawWithQtSvg also parses the
                        // document on each call.
                        const SvgReadResult read = readSvg(d.document);
                        QPainter painter(&image);
                        // The draw stands on the left of || on purpose: with `partial` first, one
                        // partial drawing would make every later run skip its draw and report only
                        // the reading time.
                        partial = read.value()->draw(painter, size).partial() || partial;
                        ourTime = ms(Clock::now() - start);
                    }
                }
                qt.push_back(qtTime);
                ours.push_back(ourTime);
                // Taken within the pair, so a slowdown of the machine that lasts through both
                // turns largely cancels out. 20 ms against 10 ms gives 2, so values above 1 mean
                // Tessik was slower.
                ratios.push_back(ourTime / qtTime);
                // Tested after the results are stored, so the lists hold at least one value for
                // the summaries. It ends the runs of this scale only; the next scale starts
                // afresh.
                if (qtTime > 10'000)
                    break; // once is enough for a drawing that takes Qt SVG this long
            }
            std::printf("%-24s %5d%%", d.name, percent);
            printSummary("Qt", qt);
            printSummary("Tessik", ours);
            printSummary("ratio", ratios);
            std::printf("%s\n", partial ? "  (Tessik: in part)" : "");
        }
    }
    return 0;
}
#endif

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && QByteArray(argv[1]) == "write") {
        const QDir folder(QString::fromLocal8Bit(argv[2]));
        for (const Drawing &d : drawings()) {
            QFile file(folder.filePath(QString::fromLatin1(d.name) + QStringLiteral(".svg")));
            // A short write counts as a failure too, and the first failure ends the program. An
            // existing file of the same name is replaced.
            if (!file.open(QIODevice::WriteOnly) || file.write(d.document) != d.document.size()) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
                return 1;
            }
        }
        return 0;
    }
    // Line buffering makes each row appear as soon as it is finished, even when the output goes to
    // a pipe or a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc >= 3 && QByteArray(argv[1]) == "versus") {
#if TESSIK_BENCH_QT_SVG
        std::vector<Drawing> all = drawings();
        // Files start at argument 3, after the mode and the number of runs. They are read into
        // memory here, so disk access stays out of the timings.
        for (int i = 3; i < argc; ++i) {
            QFile file(QString::fromLocal8Bit(argv[i]));
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", argv[i]);
                return 1;
            }
            all.push_back({ argv[i], file.readAll(), { 100, 999 } });
        }
        // atoi gives 0 for text that is no number, and the lower bound turns that into one run,
        // which the medians need.
        return versus(std::max(1, std::atoi(argv[2])), all);
#else
        std::fprintf(stderr, "built without Qt SVG (qt6-svg-dev)\n");
        return 1;
#endif
    }
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    std::printf("%-14s %6s %12s %8s  %s\n", "drawing", "scale", "pixels", "threads", "median ms (min-max)");
    for (const Drawing &d : drawings()) {
        std::vector<double> reads;
        // Keeps the last run's result beyond the loop. It is empty until the first reading, and
        // since `runs` is at least 1 it can be dereferenced afterwards.
        std::optional<SvgReadResult> lastRead;
        for (int r = 0; r < runs; ++r) {
            const Clock::time_point start = Clock::now();
            lastRead = readSvg(d.document);
            reads.push_back(ms(Clock::now() - start));
        }
        const SvgReadResult &read = *lastRead;
        if (!read.ok()) {
            std::fprintf(stderr, "%s: %s\n", d.name, qPrintable(read.failure().reason()));
            return 1;
        }
        std::printf("%-14s %6s %12s %8s  %.2f (%.2f-%.2f)  reading\n", d.name, "", "", "", median(reads),
                    *std::min_element(reads.begin(), reads.end()), *std::max_element(reads.begin(), reads.end()));
        // Loaded once, outside the clock, and passed to every drawing of this document below. If
        // loading fails, the handle is null and the drawings are still made with that.
        auto loaded = svg::RsvgDocument::load(read.value()->document());
        const std::unique_ptr<svg::RsvgDocument> handle = loaded.ok() ? std::move(loaded).value() : nullptr;
        for (const int percent : d.percents) {
            const QSize size = read.value()->naturalSize() * percent / 100;
            QImage image(size, QImage::Format_RGB32);
            // -1 leaves the number of threads to drawInBands and is shown as "auto"; 0 means no
            // helpers, and each further step adds one.
            for (int helpers = -1; helpers <= svg::maxSvgHelperThreads; ++helpers) {
                std::vector<double> times;
                bool over = false;
                int threads = 0;
                for (int r = 0; r < runs; ++r) {
                    image.fill(Qt::white);
                    const Clock::time_point start = Clock::now();
                    // The bands are written straight into the image's memory, so the image has to
                    // stay in place until the call returns. The budget is asked for in each run
                    // and for the size drawn, not the natural size.
                    const svg::BandOutcome outcome
                        = svg::drawInBands(read.value()->document(), read.value()->naturalSize(),
                                           { image.bits(), image.bytesPerLine(), size, true }, nullptr,
                                           svg::svgDrawingBudget(size), handle.get(), helpers);
                    times.push_back(ms(Clock::now() - start));
                    // One run over budget is enough to mark the whole row.
                    over = over || outcome.overBudget;
                    threads = outcome.threads;
                }
                // Shows the thread count that the last run reported, not the number of helpers
                // asked for: an automatic choice of three threads reads "auto:3".
                const QByteArray label
                    = helpers < 0 ? "auto:" + QByteArray::number(threads) : QByteArray::number(threads);
                // The width is widened before the multiplication, so the pixel count of a very
                // large drawing cannot overflow an int.
                std::printf("%-14s %5d%% %12lld %8s  %.2f (%.2f-%.2f)%s\n", d.name, percent,
                            static_cast<long long>(size.width()) * size.height(), label.constData(), median(times),
                            *std::min_element(times.begin(), times.end()),
                            *std::max_element(times.begin(), times.end()), over ? "  over budget" : "");
            }
        }
    }
    return 0;
}
