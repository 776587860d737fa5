// SPDX-License-Identifier: MIT
#pragma once

#include "dialogs.h"
#include "documentopener.h"

#include <QString>

#include <cstdio>
#include <optional>

namespace tessik::bench {

// The window's dialogs answered without a person, for the timers of a real window: the file
// choosers answer `picture`, then `page`; the colour and font choosers are cancelled; a
// warning is printed and marks the run as failed; the browser is never started.
class ScriptedAnswers final : public platform::FileChooser,
                              public platform::ColorChooser,
                              public platform::FontChooser,
                              public platform::MessageReporter,
                              public platform::DocumentOpener
{
public:
    std::optional<QString> openFile(const QString &, const QList<platform::FileFilter> &) override { return picture; }
    std::optional<QString> saveFile(const QString &, const QList<platform::FileFilter> &, const QString &,
                                    const QString &) override
    {
        return page;
    }
    std::optional<uint32_t> chooseColor(uint32_t) override { return std::nullopt; }
    std::optional<QString> chooseFace() override { return std::nullopt; }
    void showWarning(const QString &title, const QString &text) override
    {
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
        failed = true;
    }
    bool open(const QString &) override { return true; }

    QString picture;
    QString page;
    bool failed = false;
};

} // namespace tessik::bench
