// SPDX-License-Identifier: MIT
#pragma once

// The main window with its preview, for the preview's tests: scripted dialogs, a picture of
// the test's own, and waits for the preview to draw and to count.

#include "frmMain.h"
#include "previewview.h"
#include "previewwindow.h"
#include "windowtesting.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace tessik::test {

class PreviewTest : public ::testing::Test
{
public:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString path(const QString &name) const { return dir.filePath(name); }

    // Loads `picture` through the picture chooser.
    void choosePicture(const QString &picture)
    {
        desktop.fileAnswers.push_back(picture);
        window.cmdCd_Click(0);
    }

    // Writes `image` as a bitmap and loads it.
    void loadImage(const QImage &image, const QString &name = QStringLiteral("picture.bmp"))
    {
        ASSERT_TRUE(image.save(path(name), "BMP"));
        choosePicture(path(name));
    }

    window::PreviewWindow &preview() { return window.preview(); }
    window::PreviewView &view() { return *preview().view(); }

    // Waits until the preview shows the options of now in full; false after 20 s.
    bool waitDrawn()
    {
        QApplication::processEvents();
        return QTest::qWaitFor([this] { return !window.previewPending() && view().complete(); }, 20000);
    }
    bool waitCounted()
    {
        QApplication::processEvents();
        return QTest::qWaitFor([this] { return !window.previewPending() && preview().byteCount().has_value(); }, 20000);
    }

    template<typename T = QWidget> T *find(const QString &name) { return control<T>(window, name); }
    QLineEdit *box(const char *name) { return find<QLineEdit>(QString::fromLatin1(name)); }

    QTemporaryDir dir;
    ScriptedDesktop desktop;
    window::frmMain window { desktop.services() };
};

// A picture of bands of colours, every cell of a band alike, with a white border: the cells a
// comparison finds by their colour.
inline QImage bandsImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    const QRgb colours[] = { qRgb(220, 30, 30), qRgb(30, 160, 40), qRgb(40, 60, 230), qRgb(250, 200, 20) };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool border = x == 0 || y == 0 || x == width - 1 || y == height - 1;
            image.setPixel(x, y, border ? qRgb(255, 255, 255) : colours[(x / 3 + y / 2) % 4]);
        }
    }
    return image;
}

} // namespace tessik::test
