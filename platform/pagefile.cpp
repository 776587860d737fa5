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

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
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

bool PageFile::open()
{
    discard();
    QFileInfo target(m_path);
    if (target.isSymLink()) {
        // Write where the link points, so the link stays a link.
        const QString pointed = target.symLinkTarget();
        if (!pointed.isEmpty())
            target = QFileInfo(pointed);
    }
    if (target.isDir())
        return fail(QStringLiteral("it is a folder, not a file"));
    if (!target.dir().exists()) {
        return fail(QStringLiteral("the folder %1 does not exist")
                        .arg(QDir::toNativeSeparators(target.absolutePath())));
    }
    // A page without any write permission is left alone, also for an administrator who
    // could write it anyway.
    const auto writeBits = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    if (target.exists() && (!target.isWritable() || !(target.permissions() & writeBits)))
        return fail(QStringLiteral("the file is read-only"));

    m_target = QFile::encodeName(target.absoluteFilePath());
    const QByteArray folder = QFile::encodeName(target.absolutePath());
    const QByteArray name = QFile::encodeName(target.fileName());
    // Hidden, and named after the page, so a stray one (after a power cut) is recognisable.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray temporary = folder + "/." + name + ".tessik-" +
                                     QByteArray::number(QRandomGenerator::global()->generate(), 36);
        m_fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd >= 0) {
            m_temporary = temporary;
            break;
        }
        if (errno != EEXIST)
            return fail(systemReason(errno));
    }
    if (m_fd < 0)
        return fail(QStringLiteral("no temporary file could be made beside it"));

    struct stat old = {};
    if (::stat(m_target.constData(), &old) == 0)
        ::fchmod(m_fd, old.st_mode & 07777); // best effort: a page keeps the permissions it had
    return true;
}

bool PageFile::write(std::string_view bytes)
{
    if (m_fd < 0)
        return false;
    const int error = writeAll(m_fd, toLocal8Bit(bytes));
    return error == 0 || fail(systemReason(error));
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
        return fail(systemReason(errno));
    if (!replaceTarget())
        return fail(systemReason(errno));
    m_temporary.clear();
    return true;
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
    if (::renameat2(AT_FDCWD, m_temporary.constData(), AT_FDCWD, m_target.constData(), RENAME_EXCHANGE) == 0) {
        ::unlink(m_temporary.constData());
        return true;
    }
#endif
    return ::rename(m_temporary.constData(), m_target.constData()) == 0;
}

void PageFile::discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.isEmpty()) {
        ::unlink(m_temporary.constData());
        m_temporary.clear();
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
