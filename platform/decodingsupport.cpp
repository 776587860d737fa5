#include "decodingsupport.h"

#include "bytereader.h"
#include "largebuffer.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>

namespace tessik::platform {

QString pictureSizeProblem(qint64 width, qint64 height)
{
    if (width <= 0 || height <= 0)
        return QStringLiteral("the picture has no pixels (it is %1 x %2)").arg(width).arg(height);
    if (width > maxPictureSide || height > maxPictureSide || width * height > maxPicturePixels) {
        return QStringLiteral("the picture is %1 x %2 pixels, more than Tessik reads (at most "
                              "%3 pixels a side and %4 pixels in all)")
            .arg(width)
            .arg(height)
            .arg(maxPictureSide)
            .arg(maxPicturePixels);
    }
    return {};
}

QString allocatePicture(qint64 width, qint64 height, QImage &image)
{
    const QString problem = pictureSizeProblem(width, height);
    if (!problem.isEmpty())
        return problem;
    image = QImage(int(width), int(height), QImage::Format_ARGB32);
    if (image.isNull())
        return QStringLiteral("there is not enough memory for a picture of %1 x %2 pixels").arg(width).arg(height);
    adviseLargeBuffer(image.bits(), static_cast<size_t>(image.sizeInBytes()));
    return {};
}

namespace {

// Qt's readers refuse pictures whose pixels would take more than their allocation limit
// (128 MB by default); ours are bounded by maxPicturePixels instead. 8 bytes a pixel covers
// the 16-bit-a-channel pictures a reader may produce on the way.
constexpr int qtAllocationLimitMiB = int(maxPicturePixels * 8 / (1024 * 1024));

// libpng allocates each chunk's declared length before it reads the chunk, so a few hundred
// bytes can ask for gigabytes. The chunk list is walked first: every chunk up to IEND must fit
// in the file.
QString pngChunkProblem(const QByteArray &bytes)
{
    const ByteReader png(bytes);
    qint64 pos = pngSignature.size();
    while (png.has(pos, 8)) {
        const quint32 length = png.u32be(pos);
        const QByteArrayView type = png.view(pos + 4, 4);
        const qint64 left = png.size() - pos - 12;
        if (qint64(length) > left) {
            // Chunk types are four letters; anything else in a damaged file is shown as '?'.
            QString name;
            for (const char c : type)
                name += (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ? QChar::fromLatin1(c) : QChar(u'?');
            return QStringLiteral("the file is truncated (the PNG chunk \"%1\" claims %2 bytes, %3 are left)")
                .arg(name)
                .arg(length)
                .arg(std::max<qint64>(left, 0));
        }
        if (type == "IEND")
            break;
        pos += 12 + qint64(length);
    }
    return {};
}

} // namespace

DecodeOutcome decodeWithQtReader(const QByteArray &bytes, const char *format)
{
    if (qstrcmp(format, "png") == 0) {
        if (const QString problem = pngChunkProblem(bytes); !problem.isEmpty())
            return DecodeOutcome::failure(problem);
    }
    if (QImageReader::allocationLimit() < qtAllocationLimitMiB)
        QImageReader::setAllocationLimit(qtAllocationLimitMiB);

    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoTransform(false);
    reader.setDecideFormatFromContent(false);
    const QString formatName = QString::fromLatin1(format).toUpper();

    const QSize size = reader.size();
    if (size.isValid()) {
        const QString problem = pictureSizeProblem(size.width(), size.height());
        if (!problem.isEmpty())
            return DecodeOutcome::failure(problem);
    }

    // Readers that take a picture of the right size and format fill it instead of making
    // their own, so a large one can be advised before it is first written.
    QImage picture;
    const QImage::Format readerFormat = reader.imageFormat();
    if (size.isValid() && readerFormat != QImage::Format_Invalid) {
        picture = QImage(size, readerFormat);
        adviseLargeBuffer(picture.bits(), static_cast<size_t>(picture.sizeInBytes()));
    }
    if (!reader.read(&picture))
        picture = QImage();
    if (picture.isNull()) {
        return DecodeOutcome::failure(
            QStringLiteral("the %1 data cannot be decoded (%2)").arg(formatName, reader.errorString()));
    }
    const QString problem = pictureSizeProblem(picture.width(), picture.height());
    if (!problem.isEmpty())
        return DecodeOutcome::failure(problem);
    // Opaque 32-bit pixels are already ARGB32 bit for bit: relabel instead of copying.
    if (picture.format() == QImage::Format_RGB32)
        picture.reinterpretAsFormat(QImage::Format_ARGB32);
    else if (picture.format() != QImage::Format_ARGB32)
        picture = picture.convertToFormat(QImage::Format_ARGB32);
    if (picture.isNull())
        return DecodeOutcome::failure(QStringLiteral("there is not enough memory for the picture"));
    return DecodeOutcome::success(picture);
}

} // namespace tessik::platform
