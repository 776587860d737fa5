// SPDX-License-Identifier: MIT
#pragma once

// What the layers above ask of the desktop's dialogs, as interfaces: the window passes the
// toolkit's dialogs (tessik_dialogs, dialogs/qtdialogs.h), tests pass scripted answers. Qt Core
// only, so the libraries below the window can hold them without seeing Widgets.

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace tessik::platform {

// One entry of a file chooser's type list: the text the user sees, and the patterns it stands
// for, separated by semicolons ("*.bmp;*.ico").
struct FileFilter
{
    QString description;
    QString patterns;
};

// The file choosers. Behind an interface so tests can script what the user picks.
class FileChooser
{
public:
    virtual ~FileChooser() = default;

    // Lets the user pick an existing file. The chosen path, or none when the user cancelled.
    virtual std::optional<QString> openFile(const QString &title, const QList<FileFilter> &filters) = 0;

    // Lets the user pick a file to write, starting with `suggested` (a name or a path; none
    // when empty). `defaultSuffix` (without the dot) is added to a name typed without an
    // extension. The chosen path, or none when the user cancelled.
    virtual std::optional<QString> saveFile(const QString &title, const QList<FileFilter> &filters,
                                            const QString &defaultSuffix, const QString &suggested)
        = 0;
};

// The colour chooser. Colour values have red in the low byte, then green, then blue.
class ColorChooser
{
public:
    virtual ~ColorChooser() = default;

    // Starts at `initial`; the chosen colour value, or none when the user cancelled.
    virtual std::optional<uint32_t> chooseColor(uint32_t initial) = 0;
};

// The font chooser: only fixed-pitch scalable faces are offered, and only the face is chosen.
class FontChooser
{
public:
    virtual ~FontChooser() = default;

    // The chosen face name, or none when the user cancelled.
    virtual std::optional<QString> chooseFace() = 0;
};

// Message boxes with an exclamation icon and one OK button.
class MessageReporter
{
public:
    virtual ~MessageReporter() = default;

    // Shows the message and returns when the user has pressed OK.
    virtual void showWarning(const QString &title, const QString &text) = 0;
};

// A family name as a browser knows it: without the foundry the toolkit adds when two
// foundries make a family of the same name ("Nimbus Mono PS [urw]" is "Nimbus Mono PS").
// (Inline: the choosers use it without the dialogs' library.)
inline QString plainFamilyName(const QString &family)
{
    const QString trimmed = family.trimmed();
    if (trimmed.endsWith(QLatin1Char(']'))) {
        const qsizetype open = trimmed.lastIndexOf(QStringLiteral(" ["));
        if (open > 0)
            return trimmed.left(open).trimmed();
    }
    return trimmed;
}

} // namespace tessik::platform
