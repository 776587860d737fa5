#include "picturedecoder.h"

#include "bitmapdecoder.h"
#include "decodingsupport.h"
#include "filereading.h"
#include "icondecoder.h"


namespace tessik::platform {

namespace {

// Files larger than this are refused before being read.
constexpr qint64 maxFileBytes = qint64(512) * 1024 * 1024;

quint32 u16At(const QByteArray &d, qsizetype pos)
{
    return pos + 2 <= d.size() ? quint32(quint8(d[pos])) | quint32(quint8(d[pos + 1])) << 8 : 0;
}

quint32 u32At(const QByteArray &d, qsizetype pos)
{
    return pos + 4 <= d.size() ? u16At(d, pos) | u16At(d, pos + 2) << 16 : 0;
}

bool isPlaceableMetafile(const QByteArray &d)
{
    return u32At(d, 0) == 0x9AC6CDD7u;
}

// A metafile without the placeable header starts with its own: type 1 (in memory) or 2 (on
// disk), then the header's size in 16-bit words, 9.
bool isPlainMetafile(const QByteArray &d)
{
    const quint32 type = u16At(d, 0);
    return d.size() >= 18 && (type == 1 || type == 2) && u16At(d, 2) == 9;
}

// An enhanced metafile starts with its header record (type 1) holding " EMF" at byte 40.
bool isEnhancedMetafile(const QByteArray &d)
{
    return u32At(d, 0) == 1 && d.size() >= 44 && d.mid(40, 4) == " EMF";
}

// An OS/2 bitmap array: "BA", then at byte 14 the first element's own type.
bool isBitmapArray(const QByteArray &d)
{
    if (!d.startsWith("BA") || d.size() < 16)
        return false;
    const QByteArray inner = d.mid(14, 2);
    return inner == "BM" || inner == "CI" || inner == "CP" || inner == "IC" || inner == "PT" || inner == "BA";
}

DecodeOutcome decodeContent(const QByteArray &bytes)
{
    if (bytes.startsWith("BM") || isBitmapArray(bytes))
        return decodeBitmapFile(bytes);
    if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return decodeWithQtReader(bytes, "png");
    if (bytes.startsWith("\xFF\xD8\xFF"))
        return decodeWithQtReader(bytes, "jpeg");
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return decodeWithQtReader(bytes, "gif");
    if (isPlaceableMetafile(bytes) || isPlainMetafile(bytes))
        return DecodeOutcome::failure(
            QStringLiteral("it is a Windows metafile; metafiles are not supported yet"));
    if (isEnhancedMetafile(bytes))
        return DecodeOutcome::failure(
            QStringLiteral("it is an enhanced metafile (EMF), not a picture Tessik can read"));
    if (looksLikeIconFile(bytes))
        return decodeIconFile(bytes);
    if (looksLikeDib(bytes))
        return decodeDib(bytes, DibLayout::Standalone);
    if (bytes.startsWith("\x52\xCC"))
        return DecodeOutcome::failure(
            QStringLiteral("it is a Utah RLE picture, not a run-length bitmap, and not a picture Tessik can read"));
    return DecodeOutcome::failure(QStringLiteral(
        "it is not a picture Tessik can read (not a bitmap, icon, cursor, PNG, JPEG or GIF file)"));
}

} // namespace

DecodedPicture decodePicture(const QString &path)
{
    const auto fail = [&path](const QString &reason) {
        return DecodedPicture{QImage(), fileError(QStringLiteral("read"), path, reason)};
    };

    const FileBytes file = readWholeFile(path, maxFileBytes,
                                         QStringLiteral("the file is larger than 512 MiB, more than Tessik reads"));
    if (!file.ok())
        return fail(file.reason);
    const QByteArray &bytes = file.bytes;
    if (bytes.isEmpty())
        return fail(QStringLiteral("the file is empty"));

    DecodeOutcome outcome = decodeContent(bytes);
    if (!outcome.ok())
        return fail(outcome.reason);
    if (outcome.image.format() != QImage::Format_ARGB32)
        outcome.image = outcome.image.convertToFormat(QImage::Format_ARGB32);
    return DecodedPicture{outcome.image, QString()};
}

} // namespace tessik::platform
