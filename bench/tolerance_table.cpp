// SPDX-License-Identifier: MIT
// Not a Google Benchmark: a table of what the colour tolerance buys. For pictures of four kinds
// it prints, per tolerance, the page's bytes (and their share of the exact page's), the mean
// and 99th percentile CIEDE2000 difference between the colours the page writes and the
// picture's, and the time of the run (best of three, to a sink that only counts).

#include "generationrun.h"
#include "pagesink.h"
#include "runmerger.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

using namespace tessik;

namespace {

uint32_t rgb(double r, double g, double b)
{
    const auto channel = [](double v) { return static_cast<uint32_t>(std::clamp(v, 0.0, 255.0) + 0.5); };
    return channel(r) | channel(g) << 8 | channel(b) << 16;
}

struct Picture
{
    const char *name;
    size_t width;
    size_t height;
    std::vector<uint32_t> pixels;
};

// Smooth gradients of a photo, with sensor noise.
Picture photo()
{
    Picture p { "photo-like 4000x3000", 4000, 3000, {} };
    p.pixels.resize(p.width * p.height);
    std::mt19937 random(1);
    std::normal_distribution<double> noise(0.0, 2.0);
    for (size_t y = 0; y < p.height; ++y) {
        for (size_t x = 0; x < p.width; ++x) {
            const double u = static_cast<double>(x) / static_cast<double>(p.width);
            const double v = static_cast<double>(y) / static_cast<double>(p.height);
            const double sky = 60 + 150 * v + 25 * std::sin(6 * u + 2 * v);
            p.pixels[y * p.width + x] = rgb(sky * 0.6 + 40 * u + noise(random), sky * 0.8 + noise(random),
                                            200 - 120 * v + 30 * std::cos(5 * u) + noise(random));
        }
    }
    return p;
}

// Flat panels, a few colours, and rows of small dark glyph-like marks, as a screenshot has.
Picture screenshot()
{
    Picture p { "screenshot-like 1920x1080", 1920, 1080, {} };
    p.pixels.resize(p.width * p.height);
    std::mt19937 random(2);
    for (size_t y = 0; y < p.height; ++y) {
        for (size_t x = 0; x < p.width; ++x) {
            uint32_t c = x < 300 ? 0x3A3330 : (y < 40 ? 0xEEEEEE : 0xFFFFFF);
            const bool textLine = y > 60 && (y % 24) > 6 && (y % 24) < 18 && x > 320 && x < 1800;
            if (textLine && (x % 9) < 6 && ((x / 9 + y / 24) % 11) != 0 && (random() % 5) != 0)
                c = (random() % 3) ? 0x202020 : 0x808080; // glyph pixels with grey anti-aliasing
            p.pixels[y * p.width + x] = c;
        }
    }
    return p;
}

// A drawing: flat fills, outlines and a smooth shaded circle, anti-aliased at its edge.
Picture drawing()
{
    Picture p { "drawing 2000x1500", 2000, 1500, {} };
    p.pixels.resize(p.width * p.height);
    for (size_t y = 0; y < p.height; ++y) {
        for (size_t x = 0; x < p.width; ++x) {
            const double dx = static_cast<double>(x) - 1000.0, dy = static_cast<double>(y) - 700.0;
            const double r = std::sqrt(dx * dx + dy * dy);
            uint32_t c = (x / 400 + y / 300) % 2 ? 0xF0E0D0 : 0xC0D8F0;
            if (x % 400 < 3 || y % 300 < 3)
                c = 0x000000;
            if (r < 500) {
                const double shade = 1.0 - r / 700.0;
                const double edge = std::clamp(500.0 - r, 0.0, 1.0);
                const uint32_t inside = rgb(230 * shade, 60 * shade, 40 * shade);
                c = edge >= 1.0 ? inside
                                : rgb(230 * shade * edge + 255 * (1 - edge), 60 * shade * edge, 40 * shade * edge);
            }
            p.pixels[y * p.width + x] = c;
        }
    }
    return p;
}

// What a metafile drawn to a canvas looks like: flat shapes and text with hard edges on white,
// and a gradient fill drawn in bands of a few colours.
Picture metafile()
{
    Picture p { "metafile canvas 1600x1200", 1600, 1200, {} };
    p.pixels.resize(p.width * p.height, 0xFFFFFF);
    for (size_t y = 0; y < p.height; ++y) {
        for (size_t x = 0; x < p.width; ++x) {
            uint32_t &c = p.pixels[y * p.width + x];
            if (y > 100 && y < 500 && x > 100 && x < 700)
                c = rgb(0, 0, 80 + static_cast<double>((x - 100) / 24) * 6); // banded gradient fill
            if (y > 600 && y < 1100 && x > 800 && x < 1500 && ((x - 800) / 70 + (y - 600) / 50) % 2)
                c = 0x00A0FF;
            if ((y % 40) > 10 && (y % 40) < 26 && y > 600 && x > 100 && x < 700 && (x % 11) < 7)
                c = 0x000000;
        }
    }
    return p;
}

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

int main()
{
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
