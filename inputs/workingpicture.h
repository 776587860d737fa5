#pragma once

#include "generationrun.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace tessik::inputs {

// The largest canvas Tessik builds: 16384 x 16384 pixels in all, whatever the shape.
inline constexpr int64_t MaxCanvasPixels = int64_t{16384} * 16384;

// The percentage that scale text stands for: the value of its leading digits, 0 when it has
// none. Values beyond 999 are kept (the box holds three characters; the caller limits).
int scaleValue(QStringView text);

// The scale box's key filter: a digit or backspace passes (its code is returned), every other
// key is discarded (0 is returned).
int scaleKeyFilter(int characterCode);

// Text pasted into the scale box with everything but its digits taken out, at most three.
QString scaleTextFilter(QStringView text);

// The working size of a picture of natural size `natural` at `percent` percent: each side
// floor(side x percent / 100), computed exactly; 0 or less means the natural size.
QSize workingSize(QSize natural, int percent);

// The canvas: one colour value per pixel (red in the low byte), row after row.
class CanvasImage
{
public:
    CanvasImage() = default;
    CanvasImage(size_t width, size_t height);

    size_t width() const { return m_width; }
    size_t height() const { return m_height; }
    uint32_t pixel(size_t x, size_t y) const { return m_pixels[y * m_width + x]; }
    uint32_t *row(size_t y) { return m_pixels.data() + y * m_width; }
    Canvas view() const { return Canvas{m_width, m_height, m_pixels.data(), m_width}; }

private:
    size_t m_width = 0;
    size_t m_height = 0;
    std::vector<uint32_t> m_pixels;
};

struct CanvasResult
{
    CanvasImage canvas;
    QString error; // empty on success

    bool ok() const { return error.isEmpty(); }
};

// Draws `picture` onto a white canvas of `size`, stretched with nearest-neighbour sampling so
// every pixel keeps one of the picture's exact colours; transparent and partly transparent
// pixels are blended onto the white. A size with no pixels or above MaxCanvasPixels gives an
// error naming `pictureName` and the size; so does a canvas the machine cannot hold.
CanvasResult buildCanvas(const QImage &picture, QSize size, const QString &pictureName);

// The working picture: a decoded picture, its natural size, and the scale it is written at.
class WorkingPicture
{
public:
    // Decodes the picture file; on failure returns the reason and keeps the picture it had.
    QString load(const QString &path);

    // Drops the picture.
    void clear();

    bool isLoaded() const { return !m_picture.isNull(); }
    QString path() const { return m_path; }
    QSize naturalSize() const { return m_picture.size(); }

    // Sets the scale from the scale box's text; every change starts from the natural size.
    void setScaleText(QStringView text) { m_percent = scaleValue(text); }
    int percent() const { return m_percent; }
    QSize size() const { return workingSize(naturalSize(), m_percent); }

    // The canvas at the working size, or why it cannot be built.
    CanvasResult canvas() const;

private:
    QString m_path;
    QImage m_picture;
    int m_percent = 100;
};

} // namespace tessik::inputs
