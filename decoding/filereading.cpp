// SPDX-License-Identifier: MIT
#include "filereading.h"

#include "largebuffer.h"
#include "utf8rules.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessik::decoding {

namespace {

constexpr char16_t EscapedByte = 0xDC00; // a byte b that is not UTF-8 becomes U+DC00 + b

} // namespace

QString decodeFileName(QByteArrayView name)
{
    QString text;
    text.reserve(name.size());
    qsizetype validFrom = 0;
    qsizetype i = 0;
    while (i < name.size()) {
        const auto length = static_cast<qsizetype>(
            utf8SequenceLength(std::string_view(name.data() + i, static_cast<size_t>(name.size() - i))));
        if (length > 0) {
            i += length;
            continue;
        }
        text += QString::fromUtf8(name.sliced(validFrom, i - validFrom));
        text += QChar(static_cast<char16_t>(EscapedByte + static_cast<unsigned char>(name[i])));
        validFrom = ++i;
    }
    text += QString::fromUtf8(name.sliced(validFrom));
    return text;
}

QByteArray encodeFileName(const QString &name)
{
    QByteArray bytes;
    bytes.reserve(name.size());
    qsizetype plainFrom = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        // Only a lone low surrogate stands for a byte; one after a high surrogate is half of
        // a character beyond U+FFFF.
        if (c < EscapedByte + 0x80 || c > EscapedByte + 0xFF || (i > 0 && name[i - 1].isHighSurrogate()))
            continue;
        bytes += QStringView(name).sliced(plainFrom, i - plainFrom).toUtf8();
        bytes += static_cast<char>(c - EscapedByte);
        plainFrom = i + 1;
    }
    bytes += QStringView(name).sliced(plainFrom).toUtf8();
    return bytes;
}

namespace {

Failure readFailure(int error)
{
    return Failure::io(
        QStringLiteral("the file cannot be read (%1)").arg(QString::fromLocal8Bit(std::strerror(error))));
}

Failure openFailure(int error)
{
    return Failure::io(
        QStringLiteral("the file cannot be opened (%1)").arg(QString::fromLocal8Bit(std::strerror(error))));
}

Failure folderRefused()
{
    return Failure::refused(QStringLiteral("it is a folder, not a file"));
}

// Reads from `fd` into `bytes` from `got` until the buffer is full or the input ends.
// Returns the new length, or -1 with errno set.
qint64 readInto(int fd, QByteArray &bytes, qint64 got)
{
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, static_cast<size_t>(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += n;
    }
    return got;
}

// An input without a size (a pipe, a socket, a terminal): read in chunks that double as it
// goes on, so the memory taken stays in proportion to what arrives, never the limit itself.
FileBytes readStream(int fd, qint64 maxBytes, const QString &tooLargeReason)
{
    constexpr qint64 FirstChunk = 64 * 1024;
    QByteArray bytes;
    qint64 got = 0;
    for (;;) {
        // One byte past the limit tells a stream that is too long from one that just fits.
        const qint64 room = std::min<qint64>(std::max(FirstChunk, 2 * got), maxBytes + 1);
        bytes.resize(room);
        got = readInto(fd, bytes, got);
        if (got < 0)
            return readFailure(errno);
        if (got > maxBytes)
            return Failure::refused(tooLargeReason);
        if (got < room)
            break; // the input ended before the buffer was full
    }
    bytes.truncate(got);
    bytes.squeeze();
    return bytes;
}

} // namespace

FileBytes readWholeDescriptor(int fd, qint64 maxBytes, const QString &tooLargeReason)
{
    struct stat info = {};
    if (::fstat(fd, &info) != 0)
        return readFailure(errno);
    if (S_ISDIR(info.st_mode))
        return folderRefused();
    // A file with a size: read from where the descriptor stands (standard input may be a file
    // partly read already) into a buffer of the size, advised before it is first written.
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    if (!S_ISREG(info.st_mode) || at < 0)
        return readStream(fd, maxBytes, tooLargeReason);
    const off_t size = std::max<off_t>(0, info.st_size - at);
    if (size > maxBytes)
        return Failure::refused(tooLargeReason);
    QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
    adviseLargeBuffer(bytes.data(), static_cast<size_t>(bytes.size()));
    const qint64 got = readInto(fd, bytes, 0);
    if (got < 0)
        return readFailure(errno);
    bytes.truncate(got); // a file that shrank meanwhile is as long as what could be read
    return bytes;
}

FileBytes readWholeFile(const QString &path, qint64 maxBytes, const QString &tooLargeReason)
{
    const QByteArray name = encodeFileName(path);
    struct stat info = {};
    if (::stat(name.constData(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return Failure::io(QStringLiteral("the file does not exist"));
        return openFailure(errno);
    }
    if (S_ISDIR(info.st_mode))
        return folderRefused();
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return openFailure(errno);
    FileBytes read = readWholeDescriptor(fd, maxBytes, tooLargeReason);
    ::close(fd);
    return read;
}

} // namespace tessik::decoding
