// SPDX-License-Identifier: MIT
#pragma once

#include "dialogs.h"
#include "pageoptions.h"
#include "result.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>

namespace tessik::inputs {

// The option boxes the choosers and the missing-input reports fill.
enum class Field {
    PictureFile,
    HtmlFile,
    BackgroundImage,
    BackgroundColor,
    FontFace,
    Fill,
    AsciiFile,
};

// What the choosers and reports read and write in the window. The window implements it over
// its controls; tests implement it over plain values.
class InputHost
{
public:
    virtual ~InputHost() = default;

    virtual QString fieldText(Field field) const = 0;
    virtual void setFieldText(Field field, const QString &text) = 0;

    // Shows the chosen background colour (a colour value, red in the low byte) in the swatch.
    virtual void setSwatchColor(uint32_t color) = 0;

    // Loads the picture file as the working picture: the picture box, the read-outs and the
    // scale box take it. The failure, about the file, when it cannot be decoded; nothing is
    // changed then.
    virtual decoding::Result<void> loadPicture(const QString &path) = 0;

    // Replaces the ascii picture text (UTF-8).
    virtual void setAsciiText(std::string text) = 0;
};

// The kinds of chooser behind the six "..." buttons.
enum class ChooserKind { OpenFile, SaveFile, Color, Font };

// How chooser n opens: its kind, title, type filters and default suffix (save only).
struct ChooserDescription
{
    ChooserKind kind = ChooserKind::OpenFile;
    QString title;
    QList<platform::FileFilter> filters;
    QString defaultSuffix;
};

// The choosers by index: 0 picture file, 1 html file, 2 background colour, 3 font face,
// 4 background image, 5 ascii picture; any other index is a caller's fault (asserted).
ChooserDescription chooserDescription(int index);

inline constexpr int ChooserCount = 6;

// The name the html chooser starts with: the page chosen before, or else the picture's name
// with ".htm" ("logo.htm" for "/pictures/logo.png"); nothing for a picture that came without
// a file (pasted or dropped from a browser).
QString suggestedPageName(const QString &pagePath, const QString &picturePath);

// The title of every message box of the inputs.
inline const QString ErrorTitle = QStringLiteral("Tessik - Error");

// The text of `InputHost::fieldText(Field::FontFace)` that means no face.
inline const QString BrowserDefault
    = QString::fromUtf8(BrowserDefaultFace.data(), static_cast<qsizetype>(BrowserDefaultFace.size()));

// Opens the choosers and runs what each does after OK or Cancel.
class Choosers
{
public:
    struct Dialogs
    {
        platform::FileChooser &files;
        platform::ColorChooser &colors;
        platform::FontChooser &fonts;
        platform::MessageReporter &messages;
    };

    Choosers(InputHost &host, Dialogs dialogs);

    // Called after the ascii picture chooser put the chosen path into its box (the report
    // flow loads the text then).
    void setAsciiChosenHandler(std::function<void()> handler) { m_asciiChosen = std::move(handler); }

    // Opens chooser `index` (0 to 5) and returns when it has closed and its result is stored.
    void open(int index);

    // What chooser 0 does with a picture path the user chose (also used for a dropped file):
    // loads it, or shows why it cannot be loaded.
    void acceptPicture(const QString &path);

    // Reads the ascii picture file named in its box into the host. When it cannot be read,
    // shows why and puts the box back to the file read before.
    void loadAsciiText();

    // Forgets the ascii picture file read before (the window was reset).
    void forgetAsciiFile() { m_asciiFileBefore.clear(); }

private:
    InputHost &m_host;
    Dialogs m_dialogs;
    std::function<void()> m_asciiChosen;
    QString m_asciiFileBefore;
};

} // namespace tessik::inputs
