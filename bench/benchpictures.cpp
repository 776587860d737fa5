// SPDX-License-Identifier: MIT
#include "benchpictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

namespace tessik::bench {

namespace {

// Computes test pictures pixel by pixel from formulas and fixed random seeds, so a build gets the
// same pixels each time, and can save one as a bitmap. Pixels are stored row by row without
// padding, with red in the lowest byte, then green, then blue. The packing helper here and the
// hexadecimal colours in the picture makers share that order, and the bitmap writer relies on it
// when it splits a pixel into bytes.
uint32_t rgb(double r, double g, double b)
{
    // Clamping comes before the rounding, so 300 becomes 255.5 and is cut to 255, and a negative
    // value becomes 0.
    const auto channel = [](double v) { return static_cast<uint32_t>(std::clamp(v, 0.0, 255.0) + 0.5); };
    return channel(r) | channel(g) << 8 | channel(b) << 16;
}

} // namespace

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

Picture screenshot()
{
    Picture p { "screenshot-like 1920x1080", 1920, 1080, {} };
    p.pixels.resize(p.width * p.height);
    std::mt19937 random(2);
    for (size_t y = 0; y < p.height; ++y) {
        for (size_t x = 0; x < p.width; ++x) {
            // Red is the low byte, so 0x3A3330 is a dark grey with slightly more blue. The side
            // panel wins over the top bar where they meet.
            uint32_t c = x < 300 ? 0x3A3330 : (y < 40 ? 0xEEEEEE : 0xFFFFFF);
            const bool textLine = y > 60 && (y % 24) > 6 && (y % 24) < 18 && x > 320 && x < 1800;
            // Each 9-pixel cell has 6 columns for marks and 3 of gap, and one cell in 11 stays
            // blank: at y = 80, x = 369 gives 41 + 3 = 44, a blank. The random draw comes last, so
            // changing an earlier condition shifts the random sequence for the pixels after it.
            if (textLine && (x % 9) < 6 && ((x / 9 + y / 24) % 11) != 0 && (random() % 5) != 0)
                c = (random() % 3) ? 0x202020 : 0x808080; // glyph pixels with grey anti-aliasing
            p.pixels[y * p.width + x] = c;
        }
    }
    return p;
}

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
                // Falls from 1 at the centre to about 0.29 at the rim.
                const double shade = 1.0 - r / 700.0;
                // Stays 1 up to a radius of 499 and drops to 0 over the last pixel; a radius of
                // 499.25 gives 0.75.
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

Picture metafile()
{
    Picture p { "metafile canvas 1600x1200", 1600, 1200, {} };
    // White has to be filled in here, because the loop writes only the pixels inside a shape.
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

bool writeBitmap(const Picture &picture, const std::string &path)
{
    // Bitmap rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes, stored as 16.
    const size_t rowBytes = (picture.width * 3 + 3) / 4 * 4;
    const uint32_t pixelBytes = static_cast<uint32_t>(rowBytes * picture.height);
    // Starts as zeros, which serve as the row padding and the header fields not set below.
    std::vector<unsigned char> file(54 + rowBytes * picture.height, 0);
    const auto put = [&file](size_t at, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            file[at + static_cast<size_t>(i)] = static_cast<unsigned char>(value >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put(2, 54 + pixelBytes, 4);
    put(10, 54, 4);
    put(14, 40, 4); // BITMAPINFOHEADER
    put(18, static_cast<uint32_t>(picture.width), 4);
    // A positive height declares the rows as stored bottom up, matching the loop below.
    put(22, static_cast<uint32_t>(picture.height), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(34, pixelBytes, 4);
    for (size_t y = 0; y < picture.height; ++y) {
        // Bottom row first, blue green red.
        unsigned char *out = file.data() + 54 + (picture.height - 1 - y) * rowBytes;
        for (size_t x = 0; x < picture.width; ++x) {
            const uint32_t c = picture.pixels[y * picture.width + x];
            out[3 * x] = static_cast<unsigned char>(c >> 16);
            out[3 * x + 1] = static_cast<unsigned char>(c >> 8);
            out[3 * x + 2] = static_cast<unsigned char>(c);
        }
    }
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    const bool written = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    // The file is closed even after a short write, and the close counts too, since buffered bytes
    // may fail only then.
    return std::fclose(f) == 0 && written;
}

} // namespace tessik::bench
