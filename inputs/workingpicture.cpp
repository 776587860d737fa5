// SPDX-License-Identifier: MIT
#include "workingpicture.h"

#include "canvaspixels.h"
#include "decodingsupport.h"
#include "filereading.h"
#include "largebuffer.h"
#include "picturedecoder.h"

#include <QDir>
#include <QLocale>
#include <QPainter>

#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace tessik::inputs {

int scaleValue(QStringView text)
{
    int64_t value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        value = std::min<int64_t>(value * 10 + (c.unicode() - '0'), std::numeric_limits<int>::max());
    }
    return static_cast<int>(value);
}

int scaleKeyFilter(int characterCode)
{
    return (characterCode >= '0' && characterCode <= '9') || characterCode == 8 ? characterCode : 0;
}

QString scaleTextFilter(QStringView text)
{
    QString digits;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9') && digits.size() < 3)
            digits += c;
    }
    return digits;
}

QSize workingSize(QSize natural, int percent)
{
    if (percent <= 0)
        return natural;
    const auto scaled = [percent](int side) {
        return static_cast<int>(std::min<int64_t>(int64_t { side } * percent / 100, std::numeric_limits<int>::max()));
    };
    return QSize(scaled(natural.width()), scaled(natural.height()));
}

CanvasImage::CanvasImage(size_t width, size_t height)
    : m_width(width)
    , m_height(height)
    , m_storage(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGBX8888)
{
    if (m_storage.isNull() && width * height > 0)
        throw std::bad_alloc();
    adviseLargeBuffer(m_storage.bits(), static_cast<size_t>(m_storage.sizeInBytes()));
}

CanvasImage CanvasImage::fromPictureInPlace(QImage picture)
{
    if (picture.format() != QImage::Format_ARGB32)
        picture = picture.convertToFormat(QImage::Format_ARGB32);
    CanvasImage canvas;
    if (picture.isNull())
        return canvas;
    canvas.m_width = static_cast<size_t>(picture.width());
    canvas.m_height = static_cast<size_t>(picture.height());
    // 32-bit rows are never padded, so the picture's rows lie end to end as the canvas's do.
    auto *pixels = reinterpret_cast<uint32_t *>(picture.bits());
    for (size_t y = 0; y < canvas.m_height; ++y) {
        uint32_t *row = pixels + y * canvas.m_width;
        toColorValues(row, row, canvas.m_width);
    }
    canvas.m_storage = std::move(picture);
    return canvas;
}

namespace {

// Why a canvas of `size` cannot be made for the picture named `pictureName`; nothing when it can.
std::optional<decoding::Failure> canvasSizeProblem(QSize size, const QString &pictureName)
{
    const QString name = QDir::toNativeSeparators(pictureName);
    if (size.width() <= 0 || size.height() <= 0) {
        return decoding::Failure::refused(
            QStringLiteral("At this scale the picture \"%1\" is %2 x %3 pixels: there is nothing to "
                           "write. Choose a larger scale.")
                .arg(name)
                .arg(std::max(size.width(), 0))
                .arg(std::max(size.height(), 0)));
    }
    // Figures are grouped in thousands the same way whatever the user's locale, so messages stay stable.
    const QLocale c(QLocale::English, QLocale::UnitedStates);
    if (int64_t { size.width() } * size.height() > MaxCanvasPixels) {
        return decoding::Failure::refused(
            QStringLiteral("At this scale the picture \"%1\" would be %2 x %3 pixels, more than the %4 "
                           "pixels (16384 x 16384) Tessik can write. Choose a smaller scale.")
                .arg(name, c.toString(size.width()), c.toString(size.height()), c.toString(MaxCanvasPixels)));
    }
    return std::nullopt;
}

decoding::Failure canvasMemoryProblem(QSize size, const QString &pictureName)
{
    const QLocale c(QLocale::English, QLocale::UnitedStates);
    return decoding::Failure::noMemory(
        QStringLiteral("At this scale the picture \"%1\" would be %2 x %3 pixels, more than this "
                       "computer has memory for. Choose a smaller scale.")
            .arg(QDir::toNativeSeparators(pictureName), c.toString(size.width()), c.toString(size.height())));
}

// A canvas of `size` whose every pixel `paint` writes (it returns false when it was stopped),
// or why there is none.
template<typename Paint> CanvasResult paintedCanvas(QSize size, const QString &pictureName, Paint paint)
{
    try {
        CanvasImage canvas(static_cast<size_t>(size.width()), static_cast<size_t>(size.height()));
        if (!paint(canvas))
            return decoding::Failure::stopped();
        return BuiltCanvas { std::move(canvas), QString() };
    } catch (const std::bad_alloc &) {
        return canvasMemoryProblem(size, pictureName);
    }
}

// Counts a finished row; false when a stop has been asked for.
bool rowFinished(CanvasWatch *watch, size_t rows)
{
    if (!watch)
        return true;
    watch->rowsDone.store(rows, std::memory_order_relaxed);
    return !watch->stop.load(std::memory_order_relaxed);
}

} // namespace

CanvasResult buildCanvas(const QImage &picture, QSize size, const QString &pictureName, CanvasWatch *watch)
{
    if (std::optional<decoding::Failure> problem = canvasSizeProblem(size, pictureName))
        return std::move(*problem);
    if (picture.isNull())
        return decoding::Failure::refused(QStringLiteral("No picture is loaded."));
    const QImage source
        = picture.format() == QImage::Format_ARGB32 ? picture : picture.convertToFormat(QImage::Format_ARGB32);
    return paintedCanvas(size, pictureName, [&source, size, watch](CanvasImage &canvas) {
        const std::vector<int> columns = sampleIndices(size.width(), source.width());
        const std::vector<int> rows = sampleIndices(size.height(), source.height());
        const bool sameWidth = size.width() == source.width();
        for (size_t y = 0; y < canvas.height(); ++y) {
            uint32_t *to = canvas.row(y);
            if (y > 0 && rows[y] == rows[y - 1]) {
                // Enlarged: this row samples the same picture row as the one above.
                std::memcpy(to, canvas.row(y - 1), canvas.width() * sizeof(uint32_t));
            } else {
                const auto *from = reinterpret_cast<const QRgb *>(source.constScanLine(rows[y]));
                if (sameWidth) {
                    toColorValues(from, to, canvas.width());
                } else {
                    for (size_t x = 0; x < canvas.width(); ++x)
                        to[x] = overWhite(from[columns[x]]);
                }
            }
            if (!rowFinished(watch, y + 1))
                return false;
        }
        return true;
    });
}

CanvasResult playOntoCanvas(const decoding::VectorPicture &picture, QSize size, const QString &pictureName,
                            CanvasWatch *watch)
{
    if (std::optional<decoding::Failure> problem = canvasSizeProblem(size, pictureName))
        return std::move(*problem);
    decoding::DrawReport report;
    CanvasResult result = paintedCanvas(size, pictureName, [&picture, &report, size, watch](CanvasImage &canvas) {
        // Qt draws straight into the canvas's memory as 32-bit RGB (0xffRRGGBB), the format its
        // raster engine draws fastest (a thin line is written pixel by pixel rather than through
        // its general span functions, ten times as fast); red and blue then trade places to give
        // the canvas's colour values (0x00BBGGRR).
        QImage view(reinterpret_cast<uchar *>(canvas.row(0)), size.width(), size.height(),
                    qsizetype { size.width() } * 4, QImage::Format_RGB32);
        view.fill(Qt::white);
        {
            QPainter painter(&view);
            report = picture.draw(painter, size, watch ? &watch->stop : nullptr);
        }
        for (size_t y = 0; y < canvas.height(); ++y) {
            uint32_t *row = canvas.row(y);
            for (size_t x = 0; x < canvas.width(); ++x) {
                const uint32_t v = row[x];
                row[x] = (v >> 16 & 0xFFu) | (v & 0xFF00u) | (v & 0xFFu) << 16;
            }
            if (!rowFinished(watch, y + 1))
                return false;
        }
        return true;
    });
    if (!result.ok())
        return result;
    if (report.outOfMemory) {
        const QLocale c(QLocale::English, QLocale::UnitedStates);
        return decoding::Failure::noMemory(
            QStringLiteral("Not enough memory to draw the picture \"%1\" at %2 x %3 pixels. Choose a "
                           "smaller scale.")
                .arg(QDir::toNativeSeparators(pictureName), c.toString(size.width()), c.toString(size.height())));
    }
    result.value().note = decoding::partialDrawingNote(pictureName, report);
    return result;
}

decoding::Result<void> WorkingPicture::load(const QString &path, const decoding::DecodeOptions &options)
{
    return take(decoding::decodePicture(path, options), path);
}

decoding::Result<void> WorkingPicture::loadBytes(const QByteArray &bytes, const QString &name,
                                                 const decoding::DecodeOptions &options)
{
    return take(decoding::decodePictureBytes(bytes, name, options), name);
}

decoding::Result<void> WorkingPicture::loadImage(const QImage &image, const QString &name)
{
    using decoding::Failure;
    const auto fail = [&name](const Failure &failure) {
        return decoding::DecodedPicture(failure.about(QStringLiteral("read"), name));
    };
    if (image.isNull())
        return take(fail(Failure::refused(QStringLiteral("the picture has no pixels"))), name);
    if (const std::optional<Failure> problem = decoding::pictureSizeProblem(image.width(), image.height()))
        return take(fail(*problem), name);
    // Pixels as decoded files have them.
    QImage pixels = image;
    if (!decoding::toArgb32(pixels))
        return take(fail(Failure::noMemory(QStringLiteral("there is not enough memory for the picture"))), name);
    return take(decoding::Picture { std::move(pixels), nullptr }, name);
}

decoding::Result<void> WorkingPicture::take(decoding::DecodedPicture decoded, const QString &path)
{
    if (!decoded.ok())
        return decoded.failure();
    m_path = path;
    m_picture = std::move(decoded.value().image);
    m_vector = std::move(decoded.value().vector);
    return {};
}

void WorkingPicture::clear()
{
    m_path.clear();
    m_picture = QImage();
    m_vector.reset();
}

CanvasResult WorkingPicture::takeCanvas(CanvasWatch *watch)
{
    if (m_vector || size() != naturalSize() || m_picture.isNull()) {
        CanvasResult result = canvas(watch);
        clear();
        return result;
    }
    const QSize canvasSize = size();
    BuiltCanvas built;
    try {
        built.canvas = CanvasImage::fromPictureInPlace(std::exchange(m_picture, QImage()));
    } catch (const std::bad_alloc &) {
    }
    // Only a failed conversion to 32-bit pixels leaves the canvas empty.
    CanvasResult result = built.canvas.width() == 0 ? CanvasResult(canvasMemoryProblem(canvasSize, m_path))
                                                    : CanvasResult(std::move(built));
    clear();
    return result;
}

CanvasResult WorkingPicture::canvas(CanvasWatch *watch) const
{
    if (m_vector)
        return playOntoCanvas(*m_vector, size(), m_path, watch);
    return buildCanvas(m_picture, size(), m_path, watch);
}

} // namespace tessik::inputs
