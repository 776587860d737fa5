#include "pagefile.h"

#include "filereading.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessik::platform {

namespace {

const QString WriteVerb = QStringLiteral("write");

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The reason of a failed write, in plain words for what a user can meet and do something about;
// the system's own words otherwise.
QString systemReason(int error)
{
    switch (error) {
    case ENOSPC:
        return QStringLiteral("the disk is full");
#ifdef EDQUOT
    case EDQUOT:
        return QStringLiteral("the disk quota is used up");
#endif
    case EFBIG:
        return QStringLiteral("the file would be larger than allowed");
    case EROFS:
        return QStringLiteral("the disk is read-only");
    case EISDIR:
        return QStringLiteral("it is a folder, not a file");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

// Writes all of `bytes`, as many calls as it takes; 0, or the error number of the failure.
int writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    auto left = static_cast<size_t>(bytes.size());
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
    return 0;
}

} // namespace

QByteArray toLocal8Bit(std::string_view utf8)
{
#ifdef Q_OS_WIN
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toLocal8Bit();
#else
    // Qt's 8-bit encoding on Unix is UTF-8.
    return QByteArray::fromRawData(utf8.data(), static_cast<qsizetype>(utf8.size()));
#endif
}

PageFile::PageFile(const QString &path)
    : m_path(path)
{
}

PageFile::~PageFile()
{
    discard();
}

bool PageFile::fail(const QString &reason)
{
    m_error = fileError(WriteVerb, m_path, reason);
    discard();
    return false;
}

bool PageFile::failWithErrno(int error)
{
    return fail(systemReason(error));
}

bool PageFile::open()
{
    discard();
    m_error.clear();
    QFileInfo target(m_path);
    if (target.isSymLink()) {
        // Write where the link points, so the link stays a link.
        const QString pointed = target.symLinkTarget();
        if (!pointed.isEmpty())
            target = QFileInfo(pointed);
    }
    m_folder = target.absolutePath();
    if (target.isDir())
        return fail(QStringLiteral("it is a folder, not a file"));
    if (!target.dir().exists())
        return fail(QStringLiteral("the folder %1 does not exist").arg(native(m_folder)));
    // A page without any write permission is left alone, also for an administrator who
    // could write it anyway.
    const auto writeBits = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    if (target.exists() && (!target.isWritable() || !(target.permissions() & writeBits)))
        return fail(QStringLiteral("the file is read-only"));

    // The temporary file and the page are named through the folder itself, so the temporary
    // file can always be removed, and a folder moved or replaced meanwhile is noticed.
    m_folderName = QFile::encodeName(m_folder);
#ifdef O_PATH
    m_folderFd = ::open(m_folderName.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
#else
    m_folderFd = ::open(m_folderName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#endif
    if (m_folderFd < 0) {
        if (errno == ENOENT)
            return fail(QStringLiteral("the folder %1 does not exist").arg(native(m_folder)));
        return failWithErrno(errno);
    }
    struct stat folder = {};
    if (::fstat(m_folderFd, &folder) != 0)
        return failWithErrno(errno);
    m_folderDevice = static_cast<quint64>(folder.st_dev);
    m_folderInode = static_cast<quint64>(folder.st_ino);

    m_targetName = QFile::encodeName(target.fileName());
    // Hidden, and named after the page, so a stray one (after a power cut) is recognisable.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray temporary
            = "." + m_targetName + ".tessik-" + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        m_fd = ::openat(m_folderFd, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd >= 0) {
            m_temporaryName = temporary;
            break;
        }
        switch (errno) {
        case EEXIST:
            continue;
        case EACCES:
        case EPERM:
            return fail(QStringLiteral("there is no permission to make files in the folder %1").arg(native(m_folder)));
        case ENOENT:
            // The folder was there a moment ago, or it is one that never takes new files (/proc).
            if (!folderIsInPlace())
                return fail(QStringLiteral("the folder %1 was moved or removed").arg(native(m_folder)));
            return fail(QStringLiteral("the folder %1 does not take new files").arg(native(m_folder)));
        default:
            return failWithErrno(errno);
        }
    }
    if (m_fd < 0)
        return fail(QStringLiteral("no temporary file could be made beside it"));

    struct stat old = {};
    if (::fstatat(m_folderFd, m_targetName.constData(), &old, 0) == 0)
        ::fchmod(m_fd, old.st_mode & 07777); // best effort: a page keeps the permissions it had
    return true;
}

bool PageFile::write(std::string_view bytes)
{
    if (m_fd < 0)
        return false;
    const int error = writeAll(m_fd, toLocal8Bit(bytes));
    return error == 0 || failWithErrno(error);
}

bool PageFile::commit()
{
    if (m_fd < 0) {
        if (m_error.isEmpty())
            m_error = fileError(WriteVerb, m_path, QStringLiteral("the page was not opened"));
        return false;
    }
    // Network file systems may report a failed write only when the file is closed.
    const int closed = ::close(m_fd);
    m_fd = -1;
    if (closed != 0)
        return failWithErrno(errno);
    // A page put into a folder that was moved away would not be where the user looks for it.
    const QString folderGone
        = QStringLiteral("the folder %1 was moved or removed while the page was written").arg(native(m_folder));
    if (!folderIsInPlace())
        return fail(folderGone);
    if (!replaceTarget()) {
        const int error = errno;
        if (error == ENOENT && !folderIsInPlace())
            return fail(folderGone);
        if (error == EACCES || error == EPERM)
            return fail(QStringLiteral("there is no permission to replace it in the folder %1").arg(native(m_folder)));
        return failWithErrno(error);
    }
    m_temporaryName.clear();
    closeFolder();
    return true;
}

bool PageFile::folderIsInPlace() const
{
    struct stat now = {};
    return ::stat(m_folderName.constData(), &now) == 0 && static_cast<quint64>(now.st_dev) == m_folderDevice
        && static_cast<quint64>(now.st_ino) == m_folderInode;
}

bool PageFile::replaceTarget()
{
#ifdef Q_OS_LINUX
    // Swapping the two names is as atomic as a rename (the page's name always holds a whole
    // page, old or new), but on ext4 a rename over an existing file also forces the new file's
    // blocks to be allocated and sent to the disk before it returns: for a page of hundreds of
    // megabytes that wait is longer than writing the page. After the swap the temporary name
    // holds the old page, which is then removed. Where swapping is not possible (no page yet,
    // a file system without it) the plain rename does the job.
    if (::renameat2(m_folderFd, m_temporaryName.constData(), m_folderFd, m_targetName.constData(), RENAME_EXCHANGE)
        == 0) {
        ::unlinkat(m_folderFd, m_temporaryName.constData(), 0);
        return true;
    }
#endif
    return ::renameat(m_folderFd, m_temporaryName.constData(), m_folderFd, m_targetName.constData()) == 0;
}

void PageFile::discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporaryName.isEmpty()) {
        ::unlinkat(m_folderFd, m_temporaryName.constData(), 0);
        m_temporaryName.clear();
    }
    closeFolder();
}

void PageFile::closeFolder()
{
    if (m_folderFd >= 0) {
        ::close(m_folderFd);
        m_folderFd = -1;
    }
}

bool StdoutPage::write(std::string_view bytes)
{
    const int error = writeAll(STDOUT_FILENO, toLocal8Bit(bytes));
    if (error != 0)
        m_error = fileError(WriteVerb, QStringLiteral("standard output"), systemReason(error));
    return error == 0;
}

bool StdoutPage::finish()
{
    // Output to a file or device may fail only when it is flushed to the disk.
    if (::fsync(STDOUT_FILENO) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP) {
        m_error = fileError(WriteVerb, QStringLiteral("standard output"), systemReason(errno));
        return false;
    }
    return true;
}

} // namespace tessik::platform
