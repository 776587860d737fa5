// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

namespace tessik::window {

// The places the help page is looked for, in order, for a program in `programFolder`: the
// folder the build copies it to (help/ beside the program), then the installed data folder
// (share/tessik/help/ beside the program's bin/, whatever the install prefix).
QStringList helpPageCandidates(const QString &programFolder);

// The first candidate that is an existing file, or an empty string when there is none.
QString findHelpPage(const QString &programFolder);

// The message shown when no candidate exists: it names every place looked at, as native paths.
QString helpPageMissingMessage(const QString &programFolder);

} // namespace tessik::window
