// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

#include <sys/stat.h>

namespace tessik::platform {

// What the path a page is to be written to names, found before anything is written.
struct PageTarget
{
    enum class Kind {
        File, // a plain file, there or not yet: replaced whole by a new one
        Stream, // an existing character device or named pipe: written into as it is
        Refused, // see reason
    };
    Kind kind = Kind::Refused;
    QByteArray path; // the path as given, encoded
    // For a File: the folder it is in and its name there, every symbolic link on the way
    // followed to its end, so the links stay links.
    QByteArray folder;
    QByteArray name;
    bool exists = false; // the file is there; `old` describes it
    struct stat old = {}; // also the device or pipe of a Stream
    QString reason; // why it is refused, a phrase for decoding::fileError()
};

PageTarget findPageTarget(const QString &path);

// The reason of a failed write, in plain words for what a user can meet and do something about;
// the system's own words otherwise.
QString writeFailureReason(int error);

// A folder's path for messages: absolute, in the platform's notation.
QString folderForMessages(const QByteArray &folder);

} // namespace tessik::platform
