// SPDX-License-Identifier: MIT
#pragma once

#include "generationrun.h"
#include "picturedecoder.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringView>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace tessik::inputs {

// The largest canvas Tessik builds: 16384 x 16384 pixels in all, whatever the shape.
inline constexpr int64_t MaxCanvasPixels = int64_t { 16384 } * 16384;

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

// The canvas: one colour value per pixel (red in the low byte), row after row, with no gap
// between rows. Its pixels start undefined: every pixel is written by whoever builds it.
class CanvasImage
{
public:
    CanvasImage() = default;
    CanvasImage(size_t width, size_t height);

    // The canvas of a picture of 32-bit pixels (ARGB32) at the picture's own size, made in the
    // picture's own memory: each pixel becomes its colour value over white. Needs no second
    // block of memory when `picture` is not shared.
    static CanvasImage fromPictureInPlace(QImage picture);

    size_t width() const { return m_width; }
    size_t height() const { return m_height; }
    uint32_t pixel(size_t x, size_t y) const { return pixels()[y * m_width + x]; }
    uint32_t *row(size_t y) { return reinterpret_cast<uint32_t *>(m_storage.bits()) + y * m_width; }
    Canvas view() const { return Canvas { m_width, m_height, pixels(), m_width }; }

private:
    const uint32_t *pixels() const { return reinterpret_cast<const uint32_t *>(m_storage.constBits()); }

    size_t m_width = 0;
    size_t m_height = 0;
    QImage m_storage; // 32 bits a pixel, rows without padding; only its memory is used
};

// A canvas as it was built.
struct BuiltCanvas
{
    CanvasImage canvas;
    // A vector picture drawn only in part: the note saying what was left out (the canvas is still
    // good). Empty otherwise.
    QString note;
};

// The canvas, or why there is none: a failure of the kind Stopped when a stop was asked for while
// it was built (CanvasWatch), NoMemory when the machine cannot hold it or its drawing, Refused for
// a size beyond the limits or no picture; its message is a sentence naming the picture.
using CanvasResult = decoding::Result<BuiltCanvas>;

// Watches a canvas being built on another thread: the rows finished so far, and a stop that
// ends the building at the next row (a vector picture's drawing looks at it too).
struct CanvasWatch
{
    std::atomic<bool> stop { false };
    std::atomic<uint64_t> rowsDone { 0 };
};

// Draws `picture` onto a white canvas of `size`, stretched with nearest-neighbour sampling so
// every pixel keeps one of the picture's exact colours; transparent and partly transparent
// pixels are blended onto the white. A size with no pixels or above MaxCanvasPixels gives an
// error naming `pictureName` and the size; so does a canvas the machine cannot hold.
// With a watch, each finished row is counted and a stop gives a result that is stopped().
CanvasResult buildCanvas(const QImage &picture, QSize size, const QString &pictureName, CanvasWatch *watch = nullptr);

// Plays the vector picture `picture` (a metafile or SVG) directly at `size` onto a white canvas,
// so a scaled one is drawn sharp rather than stretched from pixels; the canvas's own memory is
// drawn into, with no second copy. Sizes are refused as by buildCanvas, with the same messages;
// a picture drawn only in part gives the note saying so, and drawing that runs out of memory an
// error.
CanvasResult playOntoCanvas(const decoding::VectorPicture &picture, QSize size, const QString &pictureName,
                            CanvasWatch *watch = nullptr);

// The working picture: a decoded picture, its natural size, and the scale it is written at.
class WorkingPicture
{
public:
    // Decodes the picture file; on failure gives the failure (about the file) and keeps the
    // picture it had.
    decoding::Result<void> load(const QString &path, const decoding::DecodeOptions &options = {});

    // The same for a picture's bytes read already (from standard input); `name` stands for the
    // file in messages.
    decoding::Result<void> loadBytes(const QByteArray &bytes, const QString &name,
                                     const decoding::DecodeOptions &options = {});

    // The same for a picture decoded already (one the clipboard or a drop carries as pixels):
    // it is held to the limits of decoded files, with the same messages, `name` standing for
    // the file.
    decoding::Result<void> loadImage(const QImage &image, const QString &name);

    // Drops the picture.
    void clear();

    bool isLoaded() const { return !m_picture.isNull() || m_vector; }
    QString path() const { return m_path; }
    QSize naturalSize() const { return m_vector ? m_vector->naturalSize() : m_picture.size(); }

    // Sets the scale, a percentage of the natural size (0 or less: the natural size); every
    // change starts from the natural size.
    void setPercent(int percent)
    {
        m_percent = percent;
        m_exactSize = QSize();
    }
    // The same from the scale box's text.
    void setScaleText(QStringView text) { setPercent(scaleValue(text)); }
    int percent() const { return m_percent; }
    // An exact working size in place of the percentage, until the next setPercent().
    void setSize(QSize size) { m_exactSize = size; }
    QSize size() const { return m_exactSize.isValid() ? m_exactSize : workingSize(naturalSize(), m_percent); }

    // The canvas at the working size, or why it cannot be built. May run on another thread
    // than the one that loaded the picture, as long as the picture is left alone meanwhile.
    CanvasResult canvas(CanvasWatch *watch = nullptr) const;

    // The same canvas, made by giving up the picture (isLoaded() is false afterwards): at the
    // natural size the picture's memory becomes the canvas's. For a single run.
    CanvasResult takeCanvas(CanvasWatch *watch = nullptr);

private:
    decoding::Result<void> take(decoding::DecodedPicture decoded, const QString &path);

    QString m_path;
    QImage m_picture;
    std::shared_ptr<const decoding::VectorPicture> m_vector; // set for vector pictures, drawn at the working size
    int m_percent = 100;
    QSize m_exactSize; // invalid: the percentage decides
};

} // namespace tessik::inputs
