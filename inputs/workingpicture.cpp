#include "workingpicture.h"

#include "picturedecoder.h"

#include <QDir>
#include <QLocale>

#include <limits>
#include <new>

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
        return static_cast<int>(std::min<int64_t>(int64_t{side} * percent / 100, std::numeric_limits<int>::max()));
    };
    return QSize(scaled(natural.width()), scaled(natural.height()));
}

CanvasImage::CanvasImage(size_t width, size_t height)
    : m_width(width)
    , m_height(height)
    , m_pixels(width * height)
{
}

namespace {

// One picture pixel (0xAARRGGBB) as a colour value over white.
uint32_t overWhite(QRgb argb)
{
    const auto alpha = static_cast<uint32_t>(qAlpha(argb));
    uint32_t r = static_cast<uint32_t>(qRed(argb));
    uint32_t g = static_cast<uint32_t>(qGreen(argb));
    uint32_t b = static_cast<uint32_t>(qBlue(argb));
    if (alpha != 255) {
        const uint32_t white = 255 * (255 - alpha);
        r = (r * alpha + white + 127) / 255;
        g = (g * alpha + white + 127) / 255;
        b = (b * alpha + white + 127) / 255;
    }
    return r | (g << 8) | (b << 16);
}

// The source index for each target index, sampling at pixel centres.
std::vector<int> sampleIndices(int target, int source)
{
    std::vector<int> indices(static_cast<size_t>(target));
    for (int i = 0; i < target; ++i)
        indices[static_cast<size_t>(i)] = static_cast<int>((int64_t{2} * i + 1) * source / (int64_t{2} * target));
    return indices;
}

} // namespace

CanvasResult buildCanvas(const QImage &picture, QSize size, const QString &pictureName)
{
    CanvasResult result;
    const QString name = QDir::toNativeSeparators(pictureName);
    // Figures are grouped in thousands the same way whatever the user's locale, so messages stay stable.
    const QLocale c(QLocale::English, QLocale::UnitedStates);
    if (size.width() <= 0 || size.height() <= 0) {
        result.error = QStringLiteral("At this scale the picture \"%1\" is %2 x %3 pixels: there is nothing to "
                                      "write. Choose a larger scale.")
                           .arg(name)
                           .arg(std::max(size.width(), 0))
                           .arg(std::max(size.height(), 0));
        return result;
    }
    const int64_t pixels = int64_t{size.width()} * size.height();
    if (pixels > MaxCanvasPixels) {
        result.error = QStringLiteral("At this scale the picture \"%1\" would be %2 x %3 pixels, more than the %4 "
                                      "pixels (16384 x 16384) Tessik can write. Choose a smaller scale.")
                           .arg(name, c.toString(size.width()), c.toString(size.height()), c.toString(MaxCanvasPixels));
        return result;
    }
    if (picture.isNull()) {
        result.error = QStringLiteral("No picture is loaded.");
        return result;
    }
    const QImage source = picture.format() == QImage::Format_ARGB32 ? picture
                                                                     : picture.convertToFormat(QImage::Format_ARGB32);
    try {
        CanvasImage canvas(static_cast<size_t>(size.width()), static_cast<size_t>(size.height()));
        const std::vector<int> columns = sampleIndices(size.width(), source.width());
        const std::vector<int> rows = sampleIndices(size.height(), source.height());
        for (size_t y = 0; y < canvas.height(); ++y) {
            const auto *from = reinterpret_cast<const QRgb *>(source.constScanLine(rows[y]));
            uint32_t *to = canvas.row(y);
            for (size_t x = 0; x < canvas.width(); ++x)
                to[x] = overWhite(from[columns[x]]);
        }
        result.canvas = std::move(canvas);
    } catch (const std::bad_alloc &) {
        result.error = QStringLiteral("At this scale the picture \"%1\" would be %2 x %3 pixels, more than this "
                                      "computer has memory for. Choose a smaller scale.")
                           .arg(name, c.toString(size.width()), c.toString(size.height()));
    }
    return result;
}

QString WorkingPicture::load(const QString &path)
{
    platform::DecodedPicture decoded = platform::decodePicture(path);
    if (!decoded.ok())
        return decoded.error;
    m_path = path;
    m_picture = std::move(decoded.image);
    return {};
}

void WorkingPicture::clear()
{
    m_path.clear();
    m_picture = QImage();
}

CanvasResult WorkingPicture::canvas() const
{
    return buildCanvas(m_picture, size(), m_path);
}

} // namespace tessik::inputs
