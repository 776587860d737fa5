// SPDX-License-Identifier: MIT
#include "pagetarget.h"

#include "filereading.h"

#include <QDir>

#include <cerrno>
#include <cstring>

#include <climits>
#include <unistd.h>

namespace tessik::platform {

namespace {

// As many links as the system itself follows in one path.
constexpr int MaxLinks = 40;

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return ".";
    return slash == 0 ? QByteArray("/") : path.left(slash);
}

QByteArray nameOf(const QByteArray &path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

// The rule the system applies to links it follows itself (fs.protected_symlinks), which does not
// cover the links followed here by hand: in a folder that anyone may write into but only owners
// may delete from (sticky, like the system's temporary folder), a link is followed only when it
// belongs to the caller or to the folder's owner. Another user could otherwise plant a link
// there under the page's name and have the page replace any file the caller may write.
// Empty when `link` may be followed, else the reason it may not.
QString plantedLinkReason(const QByteArray &link, const struct stat &linkInfo)
{
    struct stat folder = {};
    if (::stat(folderOf(link).constData(), &folder) != 0)
        return QString(); // the open that follows reports what is wrong with the folder
    const bool sticky = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    if (!sticky || linkInfo.st_uid == ::geteuid() || linkInfo.st_uid == folder.st_uid)
        return QString();
    return QStringLiteral("it is a symbolic link that another user (user ID %1) made in \"%2\", a folder anyone may "
                          "write into, and such a link is not followed")
        .arg(linkInfo.st_uid)
        .arg(folderForMessages(folderOf(link)));
}

PageTarget refused(PageTarget target, const QString &reason)
{
    target.kind = PageTarget::Kind::Refused;
    target.reason = reason;
    return target;
}

} // namespace

QString writeFailureReason(int error)
{
    switch (error) {
    case ENOSPC:
        return QStringLiteral("the disk is full");
    case EDQUOT:
        return QStringLiteral("the disk quota is used up");
    case EFBIG:
        return QStringLiteral("the file would be larger than allowed");
    case EROFS:
        return QStringLiteral("the disk is read-only");
    case EISDIR:
        return QStringLiteral("it is a folder, not a file");
    case ELOOP:
        return QStringLiteral("its symbolic links lead round in a circle or more than %1 deep").arg(MaxLinks);
    case ENAMETOOLONG:
        return QStringLiteral("the name is longer than the file system allows");
    case ENOTDIR:
        return QStringLiteral("a part of its path is not a folder");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

QString folderForMessages(const QByteArray &folder)
{
    return QDir::toNativeSeparators(
        QDir::cleanPath(QDir::current().absoluteFilePath(decoding::decodeFileName(folder))));
}

PageTarget findPageTarget(const QString &path)
{
    PageTarget target;
    target.path = decoding::encodeFileName(path);
    if (target.path.isEmpty())
        return refused(target, QStringLiteral("no file is named"));

    // The end of the chain of links (a plain file, or the name a new one gets), each link
    // checked before it is followed, whatever it leads to.
    QByteArray current = target.path;
    for (int links = 0;; ++links) {
        struct stat here = {};
        if (::lstat(current.constData(), &here) != 0 || !S_ISLNK(here.st_mode))
            break;
        if (links == MaxLinks)
            return refused(target, writeFailureReason(ELOOP));
        if (const QString planted = plantedLinkReason(current, here); !planted.isEmpty())
            return refused(target, planted);
        QByteArray pointed(PATH_MAX, Qt::Uninitialized);
        const ssize_t length = ::readlink(current.constData(), pointed.data(), static_cast<size_t>(pointed.size()));
        if (length <= 0 || length >= pointed.size())
            return refused(target, writeFailureReason(length < 0 ? errno : ENAMETOOLONG));
        pointed.truncate(length);
        current = pointed.startsWith('/') ? pointed : folderOf(current) + '/' + pointed;
    }

    // What the path ends at, all links followed.
    struct stat end = {};
    if (::stat(target.path.constData(), &end) == 0) {
        if (S_ISDIR(end.st_mode))
            return refused(target, QStringLiteral("it is a folder, not a file"));
        if (S_ISCHR(end.st_mode) || S_ISFIFO(end.st_mode)) {
            // Replacing a device node or a pipe with a file would break what uses it: the page
            // goes into it, as a shell's redirection would send it.
            target.kind = PageTarget::Kind::Stream;
            target.old = end;
            return target;
        }
        if (S_ISBLK(end.st_mode))
            return refused(target, QStringLiteral("it is a disk (a block device), which a page is never written onto"));
        if (S_ISSOCK(end.st_mode))
            return refused(target, QStringLiteral("it is a socket, not a file"));
        if (!S_ISREG(end.st_mode))
            return refused(target, QStringLiteral("it is not a plain file"));
        target.exists = true;
        target.old = end;
    } else if (errno != ENOENT) {
        return refused(target, writeFailureReason(errno));
    }
    if (target.path.endsWith('/'))
        return refused(target, QStringLiteral("it is a folder, not a file"));

    target.folder = folderOf(current);
    target.name = nameOf(current);
    if (target.name.isEmpty() || target.name == "." || target.name == "..")
        return refused(target, QStringLiteral("it is a folder, not a file"));
    target.kind = PageTarget::Kind::File;
    return target;
}

} // namespace tessik::platform
