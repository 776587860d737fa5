#include "picturedecoder.h"

#include "bitmapdecoder.h"
#include "decodingsupport.h"
#include "emf/emfplayer.h"
#include "filereading.h"
#include "icondecoder.h"
#include "wmf/wmfpicture.h"

#include <QFile>

namespace tessik::platform {

namespace {

// Files larger than this are refused before being read.
constexpr qint64 maxFileBytes = qint64(512) * 1024 * 1024;

// An OS/2 bitmap array: "BA", then at byte 14 the first element's own type.
bool isBitmapArray(const QByteArray &d)
{
    if (!d.startsWith("BA") || d.size() < 16)
        return false;
    const QByteArray inner = d.mid(14, 2);
    return inner == "BM" || inner == "CI" || inner == "CP" || inner == "IC" || inner == "PT" || inner == "BA";
}

// A metafile read and checked; it is drawn later, at the size the page needs.
DecodeOutcome decodeMetafile(const QByteArray &bytes, std::shared_ptr<const VectorPicture> &vector)
{
    WmfReadResult read = readWmf(bytes);
    if (!read.ok())
        return DecodeOutcome::failure(read.reason);
    vector = std::move(read.picture);
    return DecodeOutcome::success(QImage());
}

// An enhanced metafile read and checked; drawn later, at the size the page needs, as metafiles.
DecodeOutcome decodeEnhancedMetafile(const QByteArray &bytes, std::shared_ptr<const VectorPicture> &vector)
{
    EmfReadResult read = readEmf(bytes);
    if (!read.ok())
        return DecodeOutcome::failure(read.reason);
    vector = std::move(read.picture);
    return DecodeOutcome::success(QImage());
}

DecodeOutcome decodeContent(const QByteArray &bytes, bool namedAsMetafile, std::shared_ptr<const VectorPicture> &vector)
{
    if (bytes.startsWith("BM") || isBitmapArray(bytes))
        return decodeBitmapFile(bytes);
    if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return decodeWithQtReader(bytes, "png");
    if (bytes.startsWith("\xFF\xD8\xFF"))
        return decodeWithQtReader(bytes, "jpeg");
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return decodeWithQtReader(bytes, "gif");
    if (looksLikeWmf(bytes))
        return decodeMetafile(bytes, vector);
    if (looksLikeEmf(bytes))
        return decodeEnhancedMetafile(bytes, vector);
    if (looksLikeIconFile(bytes))
        return decodeIconFile(bytes);
    if (looksLikeDib(bytes))
        return decodeDib(bytes, DibLayout::Standalone);
    if (bytes.startsWith("\x52\xCC"))
        return DecodeOutcome::failure(
            QStringLiteral("it is a Utah RLE picture, not a run-length bitmap, and not a picture Tessik can read"));
    if (namedAsMetafile)
        return DecodeOutcome::failure(
            QStringLiteral("it is not a Windows metafile (it has neither a placeable header nor a metafile header)"));
    return DecodeOutcome::failure(
        QStringLiteral("it is not a picture Tessik can read (not a bitmap, icon, cursor, PNG, JPEG or GIF file)"));
}

} // namespace

DecodedPicture decodePicture(const QString &path)
{
    const FileBytes file
        = readWholeFile(path, maxFileBytes, QStringLiteral("the file is larger than 512 MiB, more than Tessik reads"));
    if (!file.ok())
        return DecodedPicture { QImage(), fileError(QStringLiteral("read"), path, file.reason), nullptr };
    return decodePictureBytes(file.bytes, path);
}

DecodedPicture decodePictureBytes(const QByteArray &bytes, const QString &path)
{
    const auto fail = [&path](const QString &reason) {
        return DecodedPicture { QImage(), fileError(QStringLiteral("read"), path, reason), nullptr };
    };
    if (bytes.isEmpty())
        return fail(QStringLiteral("the file is empty"));

    std::shared_ptr<const VectorPicture> vector;
    const bool namedAsMetafile = path.endsWith(QLatin1String(".wmf"), Qt::CaseInsensitive);
    DecodeOutcome outcome = decodeContent(bytes, namedAsMetafile, vector);
    if (vector)
        return DecodedPicture { QImage(), QString(), std::move(vector) };
    if (!outcome.ok())
        return fail(outcome.reason);
    if (outcome.image.format() != QImage::Format_ARGB32)
        outcome.image = outcome.image.convertToFormat(QImage::Format_ARGB32);
    return DecodedPicture { outcome.image, QString(), std::move(vector) };
}

bool isWindowsMetafile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Enough for the placeable key, a whole plain metafile header or the EMF signature.
    const QByteArray head = file.read(64);
    return looksLikeWmf(head) || looksLikeEmf(head);
}

} // namespace tessik::platform
