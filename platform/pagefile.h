#pragma once

#include "pagesink.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <memory>

namespace tessik::platform {

// A page file written whole or not at all: the bytes go to a hidden temporary file in the
// target's folder, which takes the target's place in one atomic step on commit(). Until then, and
// whenever anything fails, an existing page stays as it was and no temporary file is left
// behind; two runs writing the same page end with one of the two complete pages. The
// temporary file is held through its folder, so it is removed even when the folder is moved
// meanwhile, and a page whose folder was moved or removed before commit() is not written.
// The replaced page keeps its permissions; a link to a page is followed, not replaced.
// The generator's UTF-8 is written in the system's 8-bit encoding. Writing is plain and
// unbuffered: the generator hands over large chunks.
class PageFile final : public PageSink
{
public:
    explicit PageFile(const QString &path);
    ~PageFile() override;

    PageFile(const PageFile &) = delete;
    PageFile &operator=(const PageFile &) = delete;

    // Creates the temporary file. False, with error() set, when the folder cannot take it.
    bool open();

    bool write(std::string_view bytes) override;

    // Puts the finished page in place of the target. False, with error() set, on failure;
    // the target is then untouched.
    bool commit();

    // Throws the temporary file away; the target is untouched.
    void discard();

    // The reason of the last failure, naming the file.
    QString error() const { return m_error; }

private:
    bool fail(const QString &reason);
    bool failWithErrno(int error);
    bool folderIsInPlace() const;
    bool replaceTarget();
    void closeFolder();

    QString m_path; // as the user named it, for messages
    QString m_folder; // the target's folder, for messages
    QByteArray m_folderName; // the same, encoded
    QByteArray m_targetName; // the file that is replaced (links followed), in the folder
    QByteArray m_temporaryName;
    int m_folderFd = -1; // the folder, held open while the page is written
    // Which folder that is, to notice it being moved or replaced.
    quint64 m_folderDevice = 0;
    quint64 m_folderInode = 0;
    int m_fd = -1;
    QString m_error;
};

// A page sent to standard output, as it is produced.
class StdoutPage final : public PageSink
{
public:
    bool write(std::string_view bytes) override;
    bool finish();
    QString error() const { return m_error; }

private:
    QString m_error;
};

// The generator's UTF-8 in the system's 8-bit encoding: the same bytes where that is UTF-8.
QByteArray toLocal8Bit(std::string_view utf8);

} // namespace tessik::platform
