// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

namespace tessik::window {

// What the window makes of its command line: at most one picture to open (as the file manager
// passes it), and a note for every argument it leaves alone.
struct StartArguments
{
    QString picture; // absolute path; empty when none was given
    QStringList ignored; // one line per ignored argument, for standard error
};

// The answer to a command line that asks for no window: --help or --version (standard output,
// status 0), or an option that is neither one of these nor the toolkit's own (standard error,
// status 2). Given before the toolkit starts, so it needs no display.
struct EarlyAnswer
{
    bool answered = false; // false: start the window
    int status = 0;
    QString standardOutput;
    QString standardError;
};

// Looks at the arguments after the program name, as given (the toolkit's options still among
// them: -platform NAME, -style NAME and the like are passed over with their values). Up to
// "--", -h and --help ask for the help, -V and --version for "tessik VERSION".
EarlyAnswer answerBeforeStart(const QStringList &arguments, const QString &version);

// The text of tessik --help.
QString windowHelpText();

// Reads the arguments after the program name (the toolkit's own options already taken out).
// The first argument that is not an option is the picture; options and any further arguments
// are ignored. After "--" every argument counts as a file name.
StartArguments parseStartArguments(const QStringList &arguments);

} // namespace tessik::window
