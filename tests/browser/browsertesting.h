// SPDX-License-Identifier: MIT
#pragma once

// Pages written by the real tessik-cli, as Chromium's headless mode shows them: the page gets a
// small script after the picture (a probe), Chromium runs it and dumps the document, and what
// the probe returned is read back from the dump. Without Chromium (headlesschromium.h) every case
// is skipped with the reason.

#include "clitesting.h"
#include "headlesschromium.h"

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

namespace tessik::test {

// Whether fontconfig knows a font family of this name (rather than a stand-in for it).
bool fontInstalled(const QString &family);

// How a page is made and opened.
struct RenderHow
{
    CliRunOptions cli; // the run of tessik-cli (its environment, for one)
    bool overHttp = false; // served by a PageServer, rather than opened as a file
};

class BrowserTest : public ::testing::Test
{
protected:
    // The picture every page is made of, drawn by the test: a red disc of radius 13 in the
    // middle of a white 40 x 30 picture.
    static constexpr int PictureWidth = 40;
    static constexpr int PictureHeight = 30;

    void SetUp() override;

    // Writes the page of the picture with `options` and a probe after the picture, opens it in
    // Chromium and returns what the probe returned. `probe` is the body of a JavaScript function
    // that returns an object; an exception it throws is reported as a failure. Fails the test
    // and returns nothing when any step fails.
    std::optional<QJsonObject> render(const QStringList &options, const char *probe, const RenderHow &how = {});

    QString path(const QString &name) const { return m_dir.filePath(name); }

    QString m_chromium;
    QTemporaryDir m_dir;
    int m_pages = 0;
};

} // namespace tessik::test
