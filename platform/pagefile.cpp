// SPDX-License-Identifier: MIT
#include "pagefile.h"

#include "filereading.h"
#include "pagerelease.h"

#include <QRandomGenerator>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace tessik::platform {

namespace {

const QString WriteVerb = QStringLiteral("write");

// Writes all of `bytes`, as many calls as it takes; 0, or the error number of the failure.
int writeAll(int fd, std::string_view bytes)
{
    const char *data = bytes.data();
    size_t left = bytes.size();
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

// Flushes a file's data to the disk; 0, or the error number. Devices and pipes that cannot be
// flushed say so, which is no failure.
int flushData(int fd)
{
    while (::fdatasync(fd) != 0) {
        if (errno == EINTR)
            continue;
        return errno == EINVAL || errno == EROFS || errno == ENOTSUP ? 0 : errno;
    }
    return 0;
}

// A name for the page while it is given its place: hidden and named after the page where there is
// room, and never longer than the page's own name, so a name the file system takes always has
// a temporary name it takes too.
QByteArray temporaryName(const QByteArray &page)
{
    static constexpr char Digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    QRandomGenerator *random = QRandomGenerator::global();
    const auto randomText = [&](qsizetype length) {
        QByteArray text(length, Qt::Uninitialized);
        for (char &c : text)
            c = Digits[random->bounded(36)];
        return text;
    };
    constexpr qsizetype Marker = 8; // "~" and seven random characters
    if (page.size() > Marker)
        return '.' + page.left(page.size() - Marker - 1) + '~' + randomText(Marker - 1);
    if (page.size() == 1)
        return randomText(1);
    return '.' + randomText(page.size() - 1);
}

// Whether reserving space ahead (PageFile::reserveAhead()) makes writing faster on the file's
// file system: measured on ext4; on tmpfs, for one, it only takes memory early.
bool reservingHelps(int fd)
{
    constexpr decltype(statfs::f_type) Ext4 = 0xEF53;
    struct statfs system = {};
    return ::fstatfs(fd, &system) == 0 && system.f_type == Ext4;
}

// Space is reserved in steps of at least this, once the writes come this close to its end.
constexpr uint64_t MinReserveStep = uint64_t { 64 } << 20;
constexpr uint64_t ReserveMargin = uint64_t { 16 } << 20;

// Writeback is started every this many bytes, so the flush at the end waits only for the tail.
constexpr uint64_t WritebackChunk = uint64_t { 8 } << 20;

} // namespace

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
    m_error = decoding::fileError(WriteVerb, m_path, reason);
    discard();
    return false;
}

bool PageFile::failWithErrno(int error)
{
    return fail(writeFailureReason(error));
}

bool PageFile::open()
{
    discard();
    m_error.clear();
    m_written = 0;
    m_writebackFrom = 0;
    m_reserved = 0;
    m_reserveEnd = 0;
    m_reserving = false;
    m_target = findPageTarget(m_path);
    switch (m_target.kind) {
    case PageTarget::Kind::Refused:
        return fail(m_target.reason);
    case PageTarget::Kind::Stream:
        return openStream();
    case PageTarget::Kind::File:
        break;
    }
    m_folder = folderForMessages(m_target.folder);
    // A page without any write permission is left alone, also for an administrator who
    // could write it anyway.
    if (m_target.exists && ((m_target.old.st_mode & 0222) == 0 || ::access(m_target.path.constData(), W_OK) != 0))
        return fail(QStringLiteral("the file is read-only"));
    if (!openFolder() || !createFile())
        return false;
    keepOwnerAndMode();
    return true;
}

bool PageFile::openStream()
{
    // Not waiting for a reader that may never come: a pipe nobody reads is an error.
    m_fd = ::open(m_target.path.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (m_fd < 0) {
        if (errno == ENXIO && S_ISFIFO(m_target.old.st_mode))
            return fail(QStringLiteral("it is a named pipe that no program is reading"));
        if (errno == EACCES || errno == EPERM)
            return fail(QStringLiteral("there is no permission to write it"));
        return failWithErrno(errno);
    }
    const int flags = ::fcntl(m_fd, F_GETFL);
    if (flags < 0 || ::fcntl(m_fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return failWithErrno(errno);
    return true;
}

// The new file and the page are named through the folder itself, so the temporary file can
// always be removed, and a folder moved or replaced meanwhile is noticed.
bool PageFile::openFolder()
{
    const QByteArray &folder = m_target.folder;
    m_folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    m_folderSyncable = m_folderFd >= 0;
    if (m_folderFd < 0 && errno == EACCES) // a folder that may be written but not listed
        m_folderFd = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (m_folderFd < 0) {
        if (errno == ENOENT)
            return fail(QStringLiteral("the folder %1 does not exist").arg(m_folder));
        return failWithErrno(errno);
    }
    struct stat info = {};
    if (::fstat(m_folderFd, &info) != 0)
        return failWithErrno(errno);
    m_folderDevice = info.st_dev;
    m_folderInode = info.st_ino;
    return true;
}

bool PageFile::createFile()
{
    const auto cannotCreate = [this](int error) {
        switch (error) {
        case EACCES:
        case EPERM:
            return fail(QStringLiteral("there is no permission to make files in the folder %1").arg(m_folder));
        case ENOENT:
            // The folder was there a moment ago, or it is one that never takes new files (/proc).
            if (!folderIsInPlace())
                return fail(QStringLiteral("the folder %1 was moved or removed").arg(m_folder));
            return fail(QStringLiteral("the folder %1 does not take new files").arg(m_folder));
        default:
            return failWithErrno(error);
        }
    };
    // A file without a name is never left behind, however the program ends.
    m_fd = ::openat(m_folderFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (m_fd >= 0) {
        m_unnamed = true;
        m_reserving = reservingHelps(m_fd);
        return true;
    }
    // Older kernels take O_TMPFILE for a folder to open; some file systems lack it.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return cannotCreate(errno);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = temporaryName(m_target.name);
        m_fd = ::openat(m_folderFd, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd >= 0) {
            m_temporaryName = name;
            m_reserving = reservingHelps(m_fd);
            return true;
        }
        if (errno != EEXIST)
            return cannotCreate(errno);
    }
    return fail(QStringLiteral("no temporary file could be made beside it"));
}

// Best effort: the owner and group come first, as changing them clears set-ID bits, and the
// set-ID bits are left out.
void PageFile::keepOwnerAndMode()
{
    if (!m_target.exists)
        return;
    const struct stat &old = m_target.old;
    struct stat now = {};
    if (::fstat(m_fd, &now) == 0 && (now.st_uid != old.st_uid || now.st_gid != old.st_gid)) {
        // Not allowed to give the page away: at least the group, where the user is in it. Where
        // neither is allowed the page is the user's own, as any file the user writes.
        if (::fchown(m_fd, old.st_uid, old.st_gid) != 0 && now.st_gid != old.st_gid) {
            if (::fchown(m_fd, static_cast<uid_t>(-1), old.st_gid) != 0) { }
        }
    }
    static_cast<void>(::fchmod(m_fd, old.st_mode & 0777));
}

bool PageFile::write(std::string_view bytes)
{
    if (m_fd < 0)
        return false;
    if (const int error = writeAll(m_fd, bytes); error != 0)
        return failWithErrno(error);
    m_written += bytes.size();
    if (m_reserving && m_written + ReserveMargin > m_reserved)
        reserveAhead();
    if (!isStream() && m_written - m_writebackFrom >= WritebackChunk)
        startWriteback();
    return true;
}

// Space taken in large steps ahead of the writes is found faster than a few pages at a time as
// they are written (on ext4, about a third of the time the writes took). The steps grow with
// the page; what is left over at the end is given back. A disk too full for a step is no
// failure: the writes themselves say when the page does not fit.
void PageFile::reserveAhead()
{
    const uint64_t step = std::max(MinReserveStep, m_reserved / 2);
    m_reserveEnd = m_reserved + step;
    if (::fallocate(m_fd, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(m_reserved), static_cast<off_t>(step)) == 0)
        m_reserved = m_reserveEnd;
    else
        m_reserving = false;
}

void PageFile::giveBackReserve()
{
    // Cutting the file at its own length frees what lies past its end, also the part of a step
    // that was taken before the step failed.
    // The reserve was kept out of the file's size, so a cut that fails leaves the page as it is,
    // only holding some disk space until it is next written.
    if (m_reserveEnd > m_written) {
        if (::ftruncate(m_fd, static_cast<off_t>(m_written)) != 0) { }
    }
}

// Hands what was written since the last call to the disk to write, without waiting for it, so
// the flush before the page takes its name has little left to do.
void PageFile::startWriteback()
{
    static_cast<void>(::sync_file_range(m_fd, static_cast<off_t>(m_writebackFrom),
                                        static_cast<off_t>(m_written - m_writebackFrom), SYNC_FILE_RANGE_WRITE));
    m_writebackFrom = m_written;
}

bool PageFile::commit()
{
    if (m_fd < 0) {
        if (m_error.isEmpty())
            m_error = decoding::fileError(WriteVerb, m_path, QStringLiteral("the page was not opened"));
        return false;
    }
    if (isStream())
        return commitStream();
    giveBackReserve();
    // The page is on the disk before it takes the old one's name.
    if (const int error = flushData(m_fd); error != 0)
        return failWithErrno(error);
    // A page put into a folder that was moved away would not be where the user looks for it.
    const QString folderGone
        = QStringLiteral("the folder %1 was moved or removed while the page was written").arg(m_folder);
    if (!folderIsInPlace())
        return fail(folderGone);
    if (!nameTheFile()) {
        const int error = errno;
        if (error == ENOENT && !folderIsInPlace())
            return fail(folderGone);
        if (error == EACCES || error == EPERM)
            return fail(QStringLiteral("there is no permission to replace it in the folder %1").arg(m_folder));
        return failWithErrno(error);
    }
    m_temporaryName.clear();
    // The new name itself is on the disk once the folder is.
    const int error = m_folderSyncable && ::fsync(m_folderFd) != 0 ? errno : 0;
    closeFolder();
    if (error != 0 && error != EINVAL) {
        m_error = decoding::fileError(
            WriteVerb, m_path,
            QStringLiteral("the page is in place, but the folder could not be flushed to the disk "
                           "(%1)")
                .arg(writeFailureReason(error)));
        return false;
    }
    return true;
}

bool PageFile::commitStream()
{
    const int flushed = flushData(m_fd);
    const int closed = ::close(m_fd) == 0 ? 0 : errno;
    m_fd = -1;
    if (flushed != 0 || closed != 0)
        return failWithErrno(flushed != 0 ? flushed : closed);
    return true;
}

// Gives the flushed file the target's name, replacing the old page in one step. An unnamed file
// is first linked under a temporary name (a link cannot replace a name), which is then renamed
// over the target. False with errno set on failure; discard() then removes the temporary name.
bool PageFile::nameTheFile()
{
    if (m_unnamed) {
        for (int attempt = 0; m_temporaryName.isEmpty(); ++attempt) {
            const QByteArray name = temporaryName(m_target.name);
            if (linkUnder(name))
                m_temporaryName = name;
            else if (errno != EEXIST || attempt == 100)
                return false;
        }
        m_unnamed = false;
    }
    // Network file systems may report a failed write only when the file is closed.
    if (::close(m_fd) != 0) {
        m_fd = -1;
        return false;
    }
    m_fd = -1;
    // The old page, held so that its space is freed only when the hold is let go.
    const int old = ::openat(m_folderFd, m_target.name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (::renameat(m_folderFd, m_temporaryName.constData(), m_folderFd, m_target.name.constData()) != 0) {
        const int error = errno;
        if (old >= 0)
            ::close(old);
        errno = error;
        return false;
    }
    if (old >= 0)
        releaseAfterwards(old);
    return true;
}

// Links the unnamed file into the folder under `name`; false with errno set.
bool PageFile::linkUnder(const QByteArray &name)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
    if (::linkat(AT_FDCWD, self.constData(), m_folderFd, name.constData(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    if (errno != ENOENT || ::access("/proc/self/fd", F_OK) == 0)
        return false;
    // Without /proc: the file itself, which needs the privilege to open files by handle.
    return ::linkat(m_fd, "", m_folderFd, name.constData(), AT_EMPTY_PATH) == 0;
}

bool PageFile::folderIsInPlace() const
{
    struct stat now = {};
    return ::stat(m_target.folder.constData(), &now) == 0 && now.st_dev == m_folderDevice
        && now.st_ino == m_folderInode;
}

void PageFile::discard()
{
    closeFile();
    if (!m_temporaryName.isEmpty()) {
        ::unlinkat(m_folderFd, m_temporaryName.constData(), 0);
        m_temporaryName.clear();
    }
    closeFolder();
}

void PageFile::closeFile()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_unnamed = false;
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
    const int error = writeAll(STDOUT_FILENO, bytes);
    if (error != 0)
        m_error = decoding::fileError(WriteVerb, QStringLiteral("standard output"), writeFailureReason(error));
    return error == 0;
}

bool StdoutPage::finish()
{
    // Output to a file or device may fail only when it is flushed to the disk.
    if (const int error = flushData(STDOUT_FILENO); error != 0) {
        m_error = decoding::fileError(WriteVerb, QStringLiteral("standard output"), writeFailureReason(error));
        return false;
    }
    return true;
}

} // namespace tessik::platform
