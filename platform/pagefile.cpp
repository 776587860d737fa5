#include "pagefile.h"

#include "filereading.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace tessik::platform {

namespace {

const QString WriteVerb = QStringLiteral("write");

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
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
    , m_file(path)
{
}

PageFile::~PageFile()
{
    discard();
}

bool PageFile::open()
{
    const QFileInfo target(m_path);
    if (target.isDir()) {
        m_error = fileError(WriteVerb, m_path, QStringLiteral("it is a folder, not a file"));
        return false;
    }
    if (!target.dir().exists()) {
        m_error = fileError(WriteVerb, m_path, QStringLiteral("the folder %1 does not exist")
                                                   .arg(QDir::toNativeSeparators(target.absolutePath())));
        return false;
    }
    // A page without any write permission is left alone, also for an administrator who
    // could write it anyway.
    const auto writeBits = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    if (target.exists() && (!target.isWritable() || !(target.permissions() & writeBits))) {
        m_error = fileError(WriteVerb, m_path, QStringLiteral("the file is read-only"));
        return false;
    }
    if (!m_file.open(QIODevice::WriteOnly)) {
        m_error = fileError(WriteVerb, m_path, m_file.errorString());
        return false;
    }
    return true;
}

bool PageFile::write(std::string_view bytes)
{
    if (!m_file.isOpen())
        return false;
    const QByteArray encoded = toLocal8Bit(bytes);
    if (m_file.write(encoded) != encoded.size()) {
        m_error = fileError(WriteVerb, m_path, m_file.errorString());
        discard();
        return false;
    }
    return true;
}

bool PageFile::commit()
{
    if (!m_file.isOpen()) {
        if (m_error.isEmpty())
            m_error = fileError(WriteVerb, m_path, QStringLiteral("the page was not opened"));
        return false;
    }
    if (!m_file.commit()) {
        m_error = fileError(WriteVerb, m_path, m_file.errorString());
        return false;
    }
    return true;
}

void PageFile::discard()
{
    if (!m_file.isOpen())
        return;
    // A cancelled commit removes the temporary file and leaves the target alone.
    m_file.cancelWriting();
    m_file.commit();
}

bool StdoutPage::write(std::string_view bytes)
{
    const QByteArray encoded = toLocal8Bit(bytes);
    const char *data = encoded.constData();
    auto left = static_cast<size_t>(encoded.size());
    while (left > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            m_error = fileError(WriteVerb, QStringLiteral("standard output"), systemReason(errno));
            return false;
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
    return true;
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
