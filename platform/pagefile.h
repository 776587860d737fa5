// SPDX-License-Identifier: MIT
#pragma once

#include "pagesink.h"
#include "pagetarget.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace tessik::platform {

// A page file written whole or not at all. The bytes go to a new file in the target's folder
// that has no name while it is written (on Linux; elsewhere, and on file systems without such
// files, a hidden temporary file named after the page), so nothing is left behind however the
// program ends. commit() flushes it to the disk and only then gives it the target's name in one
// atomic step, and flushes the folder: until then, and whenever anything fails, an existing page
// stays as it was, and after a power cut the name holds the old page or the whole new one. Two
// runs writing the same page end with one of the two complete pages. The file is made through
// its folder, so a page whose folder was moved or removed before commit() is not written.
//
// A chain of symbolic links is followed to its end and every link stays a link. The replaced
// page keeps its owner and group (where the process may set them) and its permissions, never
// set-user-ID or set-group-ID bits. A target that is a character device or a named pipe is
// written into directly, as it is; a disk (block device) or a socket is refused.
//
// The generator's UTF-8 is written as it is. Writing is plain and unbuffered: the generator
// hands over large chunks. The path may hold any bytes (decoding::encodeFileName()).
class PageFile final : public PageSink
{
public:
    explicit PageFile(const QString &path);
    ~PageFile() override;

    PageFile(const PageFile &) = delete;
    PageFile &operator=(const PageFile &) = delete;

    // Makes the new file (or opens the device or pipe). False, with error() set, when the
    // target is refused or the folder cannot take it.
    bool open();

    bool write(std::string_view bytes) override;

    // Puts the finished page in place of the target. False, with error() set, on failure;
    // the target is then untouched, but for one case the error names: the page was put in
    // place and its folder could not be flushed to the disk after it.
    bool commit();

    // Throws the new file away; the target is untouched (a device or pipe keeps what it got).
    void discard();

    // The reason of the last failure, naming the file.
    QString error() const { return m_error; }

    // True once open() found a device or pipe, written into directly.
    bool isStream() const { return m_target.kind == PageTarget::Kind::Stream; }

private:
    bool fail(const QString &reason);
    bool failWithErrno(int error);
    bool openStream();
    bool openFolder();
    bool createFile();
    void keepOwnerAndMode();
    bool folderIsInPlace() const;
    bool commitStream();
    bool nameTheFile();
    bool linkUnder(const QByteArray &name);
    void startWriteback();
    void reserveAhead();
    void giveBackReserve();
    void closeFile();
    void closeFolder();

    QString m_path; // as the user named it, for messages
    PageTarget m_target;
    QString m_folder; // the target's folder, for messages
    int m_folderFd = -1; // the folder, held open while the page is written
    bool m_folderSyncable = false; // opened for reading, so it can be flushed
    // Which folder that is, to notice it being moved or replaced.
    dev_t m_folderDevice = 0;
    ino_t m_folderInode = 0;
    int m_fd = -1;
    bool m_unnamed = false; // the file has no name yet (else m_temporaryName holds it)
    QByteArray m_temporaryName;
    uint64_t m_written = 0;
    uint64_t m_writebackFrom = 0; // bytes before this were handed to the disk to write
    bool m_reserving = false; // space is reserved ahead of the writes
    uint64_t m_reserved = 0; // bytes of space reserved from the start of the file
    uint64_t m_reserveEnd = 0; // the end of the last reservation tried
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

} // namespace tessik::platform
