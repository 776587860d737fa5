// SPDX-License-Identifier: MIT
#pragma once

// The toolkit's dialogs behind the interfaces of platform/dialogs.h: the one library below the
// window that uses Qt Widgets.

#include "dialogs.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

class QWidget;

namespace tessik::platform {

// `path` with ".suffix" added when its file name has no extension.
QString withDefaultSuffix(const QString &path, const QString &suffix);

// The patterns of a filter as a list ("*.bmp;*.ico" gives "*.bmp", "*.ico").
QStringList filterPatterns(const FileFilter &filter);

// The faces the font chooser offers: the installed families that are fixed-pitch and
// scalable, sorted.
QStringList fixedPitchScalableFaces();

// True for the generic names fontconfig answers for any face ("Monospace", "Sans Serif"...),
// which a browser takes for its own defaults rather than for a face.
bool isFontAlias(const QString &family);

// `families` by their plain names, each once, without the aliases, sorted.
QStringList browserFaceNames(const QStringList &families);

// The toolkit's dialogs, owned by `parent` (which may be null).
class QtDialogs final : public FileChooser, public ColorChooser, public FontChooser, public MessageReporter
{
public:
    explicit QtDialogs(QWidget *parent);

    std::optional<QString> openFile(const QString &title, const QList<FileFilter> &filters) override;
    std::optional<QString> saveFile(const QString &title, const QList<FileFilter> &filters,
                                    const QString &defaultSuffix, const QString &suggested) override;
    std::optional<uint32_t> chooseColor(uint32_t initial) override;
    std::optional<QString> chooseFace() override;
    void showWarning(const QString &title, const QString &text) override;

private:
    QWidget *m_parent;
};

} // namespace tessik::platform
