// SPDX-License-Identifier: MIT
#include "qtimagereader.h"

#include "bytereader.h"
#include "exiforientation.h"
#include "jpegstructure.h"
#include "largebuffer.h"
#include "textpictureheaders.h"

#include <QBuffer>
#include <QImageReader>

#include <cstdarg>

#include <new>

#include <dlfcn.h>
#include <sys/mman.h>

namespace tessik::decoding {

namespace {

// Qt's readers refuse pictures whose pixels would take more than their allocation limit
// (128 MB by default); ours are bounded by maxPicturePixels instead. 8 bytes a pixel covers
// the 16-bit-a-channel pictures a reader may produce on the way.
constexpr int qtAllocationLimitMiB = int(maxPicturePixels * 8 / (1024 * 1024));

// libtiff, under Qt's TIFF reader, prints its warnings and errors on standard error by
// default; the reader's failure is reported in our message instead. The handlers are
// process-wide: set once, on the libtiff the plugin uses (the same shared library).
void silenceLibtiff()
{
    static const bool done = [] {
        using Handler = void (*)(const char *, const char *, va_list);
        void *libtiff = dlopen("libtiff.so.6", RTLD_NOW);
        if (libtiff == nullptr)
            return false;
        for (const char *setter : { "TIFFSetWarningHandler", "TIFFSetErrorHandler" }) {
            if (auto set = reinterpret_cast<Handler (*)(Handler)>(dlsym(libtiff, setter)))
                set(nullptr);
        }
        return true; // libtiff stays loaded: the plugin links it anyway
    }();
    (void)done;
}

// The name users know a format by, for messages.
QString displayName(const char *format)
{
    if (qstrcmp(format, "webp") == 0)
        return QStringLiteral("WebP");
    if (qstrcmp(format, "pbm") == 0 || qstrcmp(format, "pgm") == 0 || qstrcmp(format, "ppm") == 0)
        return QStringLiteral("netpbm (%1)").arg(QString::fromLatin1(format).toUpper());
    return QString::fromLatin1(format).toUpper();
}

// Bytes a pixel of `format`, for the memory a reader needs: 4 when the reader does not say.
qint64 bytesPerPixel(QImage::Format format)
{
    if (format == QImage::Format_Invalid)
        return 4;
    return qMax(1, QImage::toPixelFormat(format).bitsPerPixel() / 8);
}

// Whether `bytes` of memory could be had now: mapped and given back at once, never touched.
bool addressSpaceFor(qint64 bytes)
{
    void *p = mmap(nullptr, size_t(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return false;
    munmap(p, size_t(bytes));
    return true;
}

bool isFloatFormat(QImage::Format format)
{
    switch (format) {
    case QImage::Format_RGBX16FPx4:
    case QImage::Format_RGBA16FPx4:
    case QImage::Format_RGBA16FPx4_Premultiplied:
    case QImage::Format_RGBX32FPx4:
    case QImage::Format_RGBA32FPx4:
    case QImage::Format_RGBA32FPx4_Premultiplied:
        return true;
    default:
        return false;
    }
}

// Qt's TIFF reader reads floating-point samples only as RGB or RGBA of 16 or 32 bits; it fails
// on the others (grey levels, 64 bits) with no reason given.
QString floatTiffProblem(const QByteArray &bytes, QImage::Format readerFormat)
{
    constexpr quint16 bitsPerSampleTag = 258;
    constexpr quint16 samplesPerPixelTag = 277;
    constexpr quint16 sampleFormatTag = 339;
    constexpr quint32 floatingPoint = 3;
    if (firstDirectoryValue(bytes, sampleFormatTag).value_or(1) != floatingPoint || isFloatFormat(readerFormat))
        return {};
    const quint32 bits = firstDirectoryValue(bytes, bitsPerSampleTag).value_or(1);
    const quint32 samples = firstDirectoryValue(bytes, samplesPerPixelTag).value_or(1);
    return QStringLiteral("it is a TIFF picture of %1-bit floating-point %2, and floating-point TIFF pictures are "
                          "read only as RGB or RGBA of 16 or 32 bits")
        .arg(bits)
        .arg(samples <= 2 ? QStringLiteral("grey levels") : QStringLiteral("samples (%1 a pixel)").arg(samples));
}

DecodeOutcome decodeKnownFormat(const QByteArray &bytes, const char *format)
{
    const QString formatName = displayName(format);
    if (!QImageReader::supportedImageFormats().contains(format)) {
        return Failure::refused(
            QStringLiteral("it is a %1 picture, and Qt's %1 reader is not installed (on Debian it comes with "
                           "qt6-image-formats-plugins)")
                .arg(formatName));
    }
    const bool jpeg = qstrcmp(format, "jpeg") == 0;
    const bool tiff = qstrcmp(format, "tiff") == 0;
    const bool webp = qstrcmp(format, "webp") == 0;
    const JpegOutline jpegOutline = jpeg ? outlineJpeg(bytes) : JpegOutline();
    if (!jpegOutline.problem.isEmpty())
        return Failure::refused(jpegOutline.problem);
    const bool textHeader = !jpeg && !tiff && !webp;
    if (textHeader) {
        const TextPictureHeader header = readTextPictureHeader(bytes, format);
        if (!header.size.isValid())
            return Failure::refused(QStringLiteral("the %1 header cannot be read").arg(formatName));
        if (std::optional<Failure> problem = pictureSizeProblem(header.size.width(), header.size.height()))
            return std::move(*problem);
        if (!header.truncation.isEmpty())
            return Failure::refused(header.truncation);
    }
    const int orientation = jpeg ? jpegOutline.orientation
        : tiff                   ? tiffOrientation(bytes)
        : webp                   ? webpOrientation(bytes)
                                 : orientationAsStored;
    if (QImageReader::allocationLimit() < qtAllocationLimitMiB)
        QImageReader::setAllocationLimit(qtAllocationLimitMiB);
    if (tiff)
        silenceLibtiff();

    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoTransform(false);
    reader.setDecideFormatFromContent(false);

    const QSize size = reader.size();
    if (!size.isValid()) {
        return Failure::refused(
            QStringLiteral("the %1 data cannot be decoded (%2)")
                .arg(formatName, reader.canRead() ? QStringLiteral("its size cannot be read") : reader.errorString()));
    }
    if (std::optional<Failure> problem = pictureSizeProblem(size.width(), size.height()))
        return std::move(*problem);

    const QImage::Format readerFormat = reader.imageFormat();
    if (tiff) {
        if (const QString problem = floatTiffProblem(bytes, readerFormat); !problem.isEmpty())
            return Failure::refused(problem);
    }
    const qint64 pictureBytes = qint64(size.width()) * size.height() * bytesPerPixel(readerFormat);
    const Failure noMemory = Failure::noMemory(
        QStringLiteral("there is not enough memory to decode the %1 picture (%2 x %3 pixels, %4 MB)")
            .arg(formatName)
            .arg(size.width())
            .arg(size.height())
            .arg(pictureBytes >> 20));

    // The memory is taken before decoding: the picture in the reader's format, and its copy in
    // ARGB32 when the format differs. Readers that take a picture of the right size and
    // format fill it instead of making their own, so a large one is advised before it is
    // first written. The WebP reader always makes its own: one made here would only be
    // memory held twice.
    QImage picture;
    if (readerFormat != QImage::Format_Invalid && !webp) {
        picture = QImage(size, readerFormat);
        if (picture.isNull())
            return noMemory;
        adviseLargeBuffer(picture.bits(), static_cast<size_t>(picture.sizeInBytes()));
    }
    if (!reader.read(&picture))
        picture = QImage();
    if (picture.isNull()) {
        // Readers report memory they could not get as a failure like any other. Where what
        // the reader needs (its own copy of the file, the picture and as much again for its
        // work) cannot be had now, memory is what it lacked.
        if (!addressSpaceFor(bytes.size() + 2 * pictureBytes))
            return noMemory;
        return Failure::refused(
            QStringLiteral("the %1 data cannot be decoded (%2)").arg(formatName, reader.errorString()));
    }
    if (std::optional<Failure> problem = pictureSizeProblem(picture.width(), picture.height()))
        return std::move(*problem);
    if (!toArgb32(picture)) {
        return Failure::noMemory(
            QStringLiteral("there is not enough memory to convert the %1 picture to 32-bit colours").arg(formatName));
    }
    return StoredPicture { picture, orientation };
}

// A netpbm picture: "P1" to "P6" and then white space. Qt's reader takes them all whatever its
// name; the name only tells the kind in messages.
const char *netpbmFormatOf(QByteArrayView bytes)
{
    if (bytes.size() < 3 || bytes[0] != 'P' || !QChar::isSpace(uchar(bytes[2])))
        return nullptr;
    switch (bytes[1]) {
    case '1':
    case '4':
        return "pbm";
    case '2':
    case '5':
        return "pgm";
    case '3':
    case '6':
        return "ppm";
    default:
        return nullptr;
    }
}

bool startsWithAfterSpace(QByteArrayView bytes, QByteArrayView text)
{
    qsizetype i = 0;
    while (i < bytes.size() && i < 256 && QChar::isSpace(uchar(bytes[i])))
        ++i;
    return bytes.sliced(i).startsWith(text);
}

// An X bitmap starts with "#define <name>_width <number>".
bool isXbmDefine(QByteArrayView bytes)
{
    const QByteArray head = bytes.first(qMin<qsizetype>(bytes.size(), 256)).toByteArray().simplified();
    const QList<QByteArray> words = head.split(' ');
    if (words.size() < 3 || words[0] != "#define" || !words[1].endsWith("_width"))
        return false;
    bool number = false;
    words[2].toLongLong(&number);
    return number;
}

} // namespace

const char *qtReaderFormatOf(QByteArrayView bytes)
{
    if (bytes.startsWith("\xFF\xD8\xFF"))
        return "jpeg";
    if (bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.sliced(8, 4) == "WEBP")
        return "webp";
    if (bytes.startsWith(QByteArrayView("II*\0", 4)) || bytes.startsWith(QByteArrayView("MM\0*", 4)))
        return "tiff";
    if (const char *format = netpbmFormatOf(bytes))
        return format;
    if (startsWithAfterSpace(bytes, "/* XPM */"))
        return "xpm";
    if (startsWithAfterSpace(bytes, "#define") && isXbmDefine(bytes))
        return "xbm";
    return nullptr;
}

DecodeOutcome decodeWithQtReader(const QByteArray &bytes, const char *format)
{
    // Readers allocate more than the picture on the way (rows, tables, Qt's own copies); where
    // that fails an exception is all that is left of it.
    try {
        return decodeKnownFormat(bytes, format);
    } catch (const std::bad_alloc &) {
        return Failure::noMemory(
            QStringLiteral("there is not enough memory to decode the %1 picture").arg(displayName(format)));
    }
}

} // namespace tessik::decoding
