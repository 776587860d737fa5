// SPDX-License-Identifier: MIT
#include "rowpictures.h"

#include "orientedphotos.h"
#include "testsupport.h"

#include <QImage>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <png.h>

#include <cmath>
#include <vector>

namespace tessik::test {

namespace {

// Smooth colour with noise and, with `alpha`, transparency that varies across the picture.
QImage photo(int width, int height, bool alpha, quint32 seed)
{
    QImage image(width, height, QImage::Format_ARGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int noise = int(random.bounded(30));
            const int a = alpha ? (x * 255 / std::max(width - 1, 1) + y) % 256 : 255;
            row[x] = qRgba((x * 7 + noise) % 256, (y * 5 + noise) % 256, (x + y + 2 * noise) % 256, a);
        }
    }
    return image;
}

void appendBytes(png_structp png, png_bytep data, size_t length)
{
    static_cast<QByteArray *>(png_get_io_ptr(png))->append(reinterpret_cast<const char *>(data), qsizetype(length));
}

void noFlush(png_structp) { }

// A PNG of `picture` through libpng, in the layouts Qt's writer does not make: grey with
// alpha, and interlaced.
QByteArray pngThroughLibpng(const QImage &picture, bool greyAlpha, bool interlaced)
{
    QByteArray bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng could not write the picture";
        return {};
    }
    png_set_write_fn(png, &bytes, appendBytes, noFlush);
    const int width = picture.width();
    const int height = picture.height();
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
                 greyAlpha ? PNG_COLOR_TYPE_GRAY_ALPHA : PNG_COLOR_TYPE_RGB_ALPHA,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const int channels = greyAlpha ? 2 : 4;
    std::vector<png_byte> pixels(size_t(width) * size_t(height) * size_t(channels));
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        png_bytep row = pixels.data() + size_t(y) * size_t(width) * size_t(channels);
        rows[size_t(y)] = row;
        for (int x = 0; x < width; ++x) {
            const QRgb p = picture.pixel(x, y);
            png_bytep out = row + size_t(x) * size_t(channels);
            if (greyAlpha) {
                out[0] = png_byte(qGray(p));
                out[1] = png_byte(qAlpha(p));
            } else {
                out[0] = png_byte(qRed(p));
                out[1] = png_byte(qGreen(p));
                out[2] = png_byte(qBlue(p));
                out[3] = png_byte(qAlpha(p));
            }
        }
    }
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

// `bytes` with the bytes from `from` (a fraction of the file) on overwritten, its length kept.
QByteArray damagedInside(QByteArray bytes, double from, int count)
{
    const qsizetype start = qsizetype(double(bytes.size()) * from);
    for (qsizetype i = start; i < start + count && i < bytes.size(); ++i)
        bytes[i] = char(bytes[i] ^ 0x5A);
    return bytes;
}

} // namespace

std::vector<RowPicture> rowPictures()
{
    const QImage large = photo(640, 480, false, 1);
    const QImage small = photo(37, 23, false, 2);
    const QImage odd = photo(201, 133, false, 3);
    const QImage clear = photo(53, 41, true, 4);
    std::vector<RowPicture> pictures {
        { "large.jpg", encoded(large, "JPEG", { .quality = 90 }) },
        { "small.jpg", encoded(small, "JPEG", { .quality = 75 }) },
        { "progressive.jpg", encoded(odd, "JPEG", { .quality = 85, .progressive = true }) },
        { "grey.jpg", encoded(odd.convertToFormat(QImage::Format_Grayscale8), "JPEG", { .quality = 80 }) },
        { "turned.jpg", jpegWithOrientation(quarteredPicture(64, 48), 6), Rows::AsStored },
        { "flipped.jpg", jpegWithOrientation(quarteredPicture(64, 48), 4), Rows::AsStored },
        { "truncated.jpg", encoded(odd, "JPEG", { .quality = 85 }).first(3000), Rows::Never, true },
        { "large.png", encoded(large, "PNG") },
        { "small.png", encoded(small, "PNG") },
        { "alpha.png", encoded(clear, "PNG") },
        { "palette.png", encoded(odd.convertToFormat(QImage::Format_Indexed8), "PNG") },
        { "grey.png", encoded(odd.convertToFormat(QImage::Format_Grayscale8), "PNG") },
        { "deep.png", encoded(clear.convertToFormat(QImage::Format_RGBA64), "PNG") },
        { "greyalpha.png", pngThroughLibpng(clear, true, false) },
        { "interlaced.png", pngThroughLibpng(odd, false, true), Rows::Never },
        { "turned.png", pngWithOrientation(quarteredPicture(64, 48), 8), Rows::AsStored },
        // Chunks whole, data damaged halfway through the pixels: the picture fails in its rows.
        { "damaged.png", damagedInside(encoded(large, "PNG"), 0.5, 64), Rows::Always, true },
        { "truncated.png", encoded(odd, "PNG").first(900), Rows::Never, true },
        { "large.webp", encoded(large, "WEBP", { .quality = 80 }) },
        { "lossless.webp", encoded(clear, "WEBP", { .quality = 100 }) },
        { "alpha.webp", encoded(clear, "WEBP", { .quality = 70 }) },
        { "largealpha.webp", encoded(photo(640, 480, true, 5), "WEBP", { .quality = 70 }) },
        { "small.webp", encoded(small, "WEBP", { .quality = 60 }) },
        { "turned.webp", webpWithOrientation(quarteredPicture(64, 48), 5), Rows::AsStored },
    };
    return pictures;
}

} // namespace tessik::test
