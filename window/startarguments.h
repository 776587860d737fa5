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

// Reads the arguments after the program name (the toolkit's own options already taken out).
// The first argument that is not an option is the picture; options and any further arguments
// are ignored. After "--" every argument counts as a file name.
StartArguments parseStartArguments(const QStringList &arguments);

} // namespace tessik::window
