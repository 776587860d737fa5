// SPDX-License-Identifier: MIT
// Not a Google Benchmark: a table of what the colour tolerance buys. For pictures of four kinds
// it prints, per tolerance, the page's bytes (and their share of the exact page's), the mean
// and 99th percentile CIEDE2000 difference between the colours the page writes and the
// picture's, and the time of the run (best of three, to a sink that only counts).
//
// The time is generatePage alone on a canvas already in memory, with its default worker
// threads, merging and encoding every row: no decoding, no file. A page written to a file is
// bounded by the writing far more than by the merging; bench/tolerance-cli.sh times that,
// whole pages by tessik-cli.

#include "benchpictures.h"
#include "generationrun.h"
#include "pagesink.h"
#include "runmerger.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using namespace tessik;
using namespace tessik::bench;

namespace {

// CIEDE2000 between two CIELAB colours.
double ciede2000(Lab x, Lab y)
{
    constexpr double Pi = 3.14159265358979323846;
    const double l1 = x.l, a1 = x.a, b1 = x.b, l2 = y.l, a2 = y.a, b2 = y.b;
    const double c1 = std::hypot(a1, b1), c2 = std::hypot(a2, b2);
    const double cMean = (c1 + c2) / 2;
    const double c7 = std::pow(cMean, 7);
    const double g = 0.5 * (1 - std::sqrt(c7 / (c7 + std::pow(25.0, 7))));
    const double a1p = (1 + g) * a1, a2p = (1 + g) * a2;
    const double c1p = std::hypot(a1p, b1), c2p = std::hypot(a2p, b2);
    const auto hue = [&](double b, double ap) {
        if (b == 0 && ap == 0)
            return 0.0;
        const double h = std::atan2(b, ap) * 180 / Pi;
        return h < 0 ? h + 360 : h;
    };
    const double h1p = hue(b1, a1p), h2p = hue(b2, a2p);
    const double dLp = l2 - l1, dCp = c2p - c1p;
    double dhp = 0;
    if (c1p * c2p != 0) {
        dhp = h2p - h1p;
        if (dhp > 180)
            dhp -= 360;
        else if (dhp < -180)
            dhp += 360;
    }
    const double dHp = 2 * std::sqrt(c1p * c2p) * std::sin(dhp * Pi / 360);
    const double lMean = (l1 + l2) / 2, cpMean = (c1p + c2p) / 2;
    double hMean = h1p + h2p;
    if (c1p * c2p != 0) {
        if (std::abs(h1p - h2p) <= 180)
            hMean /= 2;
        else
            hMean = h1p + h2p < 360 ? (hMean + 360) / 2 : (hMean - 360) / 2;
    }
    const double t = 1 - 0.17 * std::cos((hMean - 30) * Pi / 180) + 0.24 * std::cos(2 * hMean * Pi / 180)
        + 0.32 * std::cos((3 * hMean + 6) * Pi / 180) - 0.20 * std::cos((4 * hMean - 63) * Pi / 180);
    const double dTheta = 30 * std::exp(-std::pow((hMean - 275) / 25, 2));
    const double cp7 = std::pow(cpMean, 7);
    const double rc = 2 * std::sqrt(cp7 / (cp7 + std::pow(25.0, 7)));
    const double sl = 1 + 0.015 * (lMean - 50) * (lMean - 50) / std::sqrt(20 + (lMean - 50) * (lMean - 50));
    const double sc = 1 + 0.045 * cpMean, sh = 1 + 0.015 * cpMean * t;
    const double rt = -std::sin(2 * dTheta * Pi / 180) * rc;
    return std::sqrt((dLp / sl) * (dLp / sl) + (dCp / sc) * (dCp / sc) + (dHp / sh) * (dHp / sh)
                     + rt * (dCp / sc) * (dHp / sh));
}

struct Row
{
    int tolerance;
    uint64_t bytes;
    double meanDe;
    double p99De;
    double seconds;
};

Row measure(const Picture &picture, int tolerance)
{
    const Canvas canvas { picture.width, picture.height, picture.pixels.data(), picture.width };
    PageOptions options;
    options.colorTolerance = tolerance;
    Row row { tolerance, 0, 0, 0, 1e9 };
    for (int attempt = 0; attempt < 3; ++attempt) {
        CountingSink sink;
        const auto start = std::chrono::steady_clock::now();
        generatePage(canvas, options, {}, sink, {});
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        row.seconds = std::min(row.seconds, took.count());
        row.bytes = sink.count;
    }
    // The colours the page writes are the merged rows; every 7th row is enough for the statistics.
    RunMerger merger(tolerance);
    std::vector<uint32_t> written(picture.width);
    std::vector<float> differences;
    for (size_t y = 0; y < picture.height; y += 7) {
        const uint32_t *source = picture.pixels.data() + y * picture.width;
        if (tolerance > 0)
            merger.mergeRow(source, picture.width, y, written.data());
        else
            std::copy(source, source + picture.width, written.begin());
        for (size_t x = 0; x < picture.width; ++x)
            differences.push_back(static_cast<float>(ciede2000(labOf(source[x]), labOf(written[x]))));
    }
    double sum = 0;
    for (float d : differences)
        sum += d;
    row.meanDe = sum / static_cast<double>(differences.size());
    const size_t at = differences.size() * 99 / 100;
    std::nth_element(differences.begin(), differences.begin() + static_cast<std::ptrdiff_t>(at), differences.end());
    row.p99De = differences[at];
    return row;
}

} // namespace

int main(int argc, char **argv)
{
    // With --bitmaps FOLDER it only writes the pictures there, for bench/tolerance-cli.sh.
    if (argc == 3 && std::string(argv[1]) == "--bitmaps") {
        const char *names[] = { "photo.bmp", "screenshot.bmp", "drawing.bmp", "metafile.bmp" };
        int index = 0;
        for (Picture (*make)() : { photo, screenshot, drawing, metafile }) {
            const std::string path = std::string(argv[2]) + "/" + names[index++];
            if (!writeBitmap(make(), path)) {
                std::fprintf(stderr, "cannot write %s\n", path.c_str());
                return 1;
            }
        }
        return 0;
    }
    if (argc != 1) {
        std::fprintf(stderr, "usage: %s [--bitmaps FOLDER]\n", argv[0]);
        return 2;
    }
    const int tolerances[] = { 0, 2, 4, 8, 16 };
    for (Picture (*make)() : { photo, screenshot, drawing, metafile }) {
        const Picture picture = make();
        std::printf("%s\n  tol        bytes  share  mean dE00  p99 dE00   time s\n", picture.name);
        uint64_t exactBytes = 0;
        for (int tolerance : tolerances) {
            const Row row = measure(picture, tolerance);
            if (tolerance == 0)
                exactBytes = row.bytes;
            std::printf("  %3d %12llu  %4.0f%%  %9.3f  %8.3f  %7.3f\n", row.tolerance,
                        static_cast<unsigned long long>(row.bytes),
                        100.0 * static_cast<double>(row.bytes) / static_cast<double>(exactBytes), row.meanDe, row.p99De,
                        row.seconds);
        }
    }
    return 0;
}
