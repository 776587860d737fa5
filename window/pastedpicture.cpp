// SPDX-License-Identifier: MIT
#include "pastedpicture.h"

#include "chooserhost.h"
#include "choosers.h"
#include "dialogs.h"

#include <QDir>
#include <QMimeData>
#include <QStringList>

#include <algorithm>

namespace tessik::window {

namespace {

// The desktop's list of copied files (GNOME's file manager and others): "copy" or "cut" on
// the first line, then one URL a line.
const QString CopiedFilesFormat = QStringLiteral("x-special/gnome-copied-files");

// The addresses `data` names files by, from its URL list or the copied-files list.
QList<QUrl> namedUrls(const QMimeData &data)
{
    if (data.hasUrls())
        return data.urls();
    QList<QUrl> urls;
    if (data.hasFormat(CopiedFilesFormat)) {
        const QStringList lines = QString::fromUtf8(data.data(CopiedFilesFormat)).split(QLatin1Char('\n'));
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QString line = lines[i].trimmed();
            if (!line.isEmpty())
                urls << QUrl(line);
        }
    }
    return urls;
}

// The files plain text names: every non-empty line an absolute path or a file:// URL. Empty
// when any line is something else (the text is then just text).
QStringList namedPaths(const QString &text)
{
    QStringList paths;
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
            const QUrl url(line);
            if (!url.isLocalFile())
                return {};
            paths << url.toLocalFile();
        } else if (QDir::isAbsolutePath(line)) {
            paths << QDir::cleanPath(line);
        } else {
            return {};
        }
    }
    return paths;
}

// The picture types offered as bytes, the best first: SVG (drawn sharp at any scale where it
// is read), PNG (lossless and what browsers and most programs offer), bitmaps, then the rest
// in the order they are offered.
QStringList encodedFormats(const QMimeData &data)
{
    const QStringList preferred
        = { QStringLiteral("image/svg+xml"), QStringLiteral("image/png"), QStringLiteral("image/bmp"),
            QStringLiteral("image/x-bmp"), QStringLiteral("image/x-ms-bmp") };
    const QStringList offered = data.formats();
    QStringList formats;
    for (const QString &format : preferred) {
        if (offered.contains(format, Qt::CaseInsensitive))
            formats << format;
    }
    for (const QString &format : offered) {
        if (format.startsWith(QLatin1String("image/"), Qt::CaseInsensitive)
            && !formats.contains(format, Qt::CaseInsensitive))
            formats << format;
    }
    return formats;
}

MimePicture files(const QStringList &paths)
{
    MimePicture picture;
    if (paths.size() == 1) {
        picture.kind = MimePicture::Kind::File;
        picture.file = paths.constFirst();
    } else if (paths.size() > 1) {
        picture.kind = MimePicture::Kind::SeveralFiles;
    }
    return picture;
}

} // namespace

MimePicture readMimePicture(const QMimeData &data, TextPaths text)
{
    const QList<QUrl> urls = namedUrls(data);
    if (std::any_of(urls.cbegin(), urls.cend(), [](const QUrl &url) { return url.isLocalFile(); })) {
        QStringList paths;
        for (const QUrl &url : urls)
            paths << (url.isLocalFile() ? url.toLocalFile() : url.toString());
        return files(paths);
    }

    MimePicture picture;
    // Only named: a program may offer one picture in many types, each made when it is asked for.
    picture.formats = encodedFormats(data);
    if (!picture.formats.isEmpty()) {
        picture.kind = MimePicture::Kind::Bytes;
        return picture;
    }
    if (data.hasImage()) {
        picture.image = qvariant_cast<QImage>(data.imageData());
        if (!picture.image.isNull()) {
            picture.kind = MimePicture::Kind::Image;
            return picture;
        }
    }
    if (!urls.isEmpty()) {
        picture.kind = MimePicture::Kind::WebAddress;
        picture.address = urls.constFirst();
        return picture;
    }
    if (text == TextPaths::Read && data.hasText()) {
        const QString copied = data.text().trimmed();
        const QUrl address(copied, QUrl::StrictMode);
        if (!copied.contains(QLatin1Char('\n'))
            && (address.scheme() == QLatin1String("http") || address.scheme() == QLatin1String("https"))) {
            picture.kind = MimePicture::Kind::WebAddress;
            picture.address = address;
            return picture;
        }
        return files(namedPaths(copied));
    }
    return picture;
}

bool mayBringPicture(const QMimeData &data)
{
    return data.hasUrls() || data.hasImage() || !encodedFormats(data).isEmpty();
}

QString pictureName(PictureOrigin origin)
{
    return origin == PictureOrigin::Clipboard ? QStringLiteral("Clipboard picture") : QStringLiteral("Dropped picture");
}

void takeMimePicture(const QMimeData &data, const MimePicture &picture, PictureOrigin origin, ChooserHost &host,
                     inputs::Choosers &choosers, platform::MessageReporter &messages)
{
    const auto warn = [&messages](const QString &text) { messages.showWarning(inputs::ErrorTitle, text); };
    switch (picture.kind) {
    case MimePicture::Kind::None:
        warn(nothingToTakeMessage(origin));
        return;
    case MimePicture::Kind::SeveralFiles:
        warn(onePictureAtATimeMessage(origin));
        return;
    case MimePicture::Kind::File:
        choosers.acceptPicture(picture.file);
        return;
    case MimePicture::Kind::Bytes: {
        // The types are tried in turn: one this version cannot read may come with one it can.
        QString firstError;
        for (const QString &format : picture.formats) {
            const QByteArray bytes = data.data(format);
            if (bytes.isEmpty())
                continue;
            const decoding::Result<void> loaded = host.loadPictureBytes(bytes, pictureName(origin));
            if (loaded.ok())
                return;
            if (firstError.isEmpty())
                firstError = loaded.failure().message();
        }
        warn(firstError.isEmpty() ? nothingToTakeMessage(origin) : firstError);
        return;
    }
    case MimePicture::Kind::Image:
        if (const decoding::Result<void> loaded = host.loadPictureImage(picture.image, pictureName(origin));
            !loaded.ok())
            warn(loaded.failure().message());
        return;
    case MimePicture::Kind::WebAddress:
        warn(webPictureMessage(picture.address));
        return;
    }
}

QString nothingToPasteMessage()
{
    return QStringLiteral("The clipboard holds no picture. Copy a picture, or a picture file or its path, "
                          "and paste again.");
}

QString nothingToTakeMessage(PictureOrigin origin)
{
    return origin == PictureOrigin::Clipboard
        ? nothingToPasteMessage()
        : QStringLiteral("What was dropped holds no picture Tessik can take. Drop a picture file.");
}

QString onePictureAtATimeMessage(PictureOrigin origin)
{
    return origin == PictureOrigin::Clipboard
        ? QStringLiteral("Tessik takes one picture at a time. Copy a single picture file.")
        : QStringLiteral("Tessik takes one picture at a time. Drop a single picture file.");
}

QString webPictureMessage(const QUrl &address)
{
    // A long address (a picture written into it as data) is cut short.
    constexpr qsizetype Longest = 100;
    QString shown = address.toDisplayString();
    if (shown.size() > Longest)
        shown = shown.left(Longest - 3) + QStringLiteral("...");
    return QStringLiteral("The picture \"%1\" is not on this computer, and Tessik does not fetch pictures. "
                          "Save it first, then open the saved file.")
        .arg(shown);
}

} // namespace tessik::window
