// SPDX-License-Identifier: MIT
// A large picture is decoded while the window goes on: its events come through during the
// load, with the busy cursor showing and the user's input held back (GO cannot run before the
// picture is in place), and the read-outs and messages are those of a load on the spot.

#include "frmMain.h"
#include "pictureloading.h"
#include "testsupport.h"
#include "windowtesting.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <iostream>

using namespace tessik;
using test::control;

namespace {

// A 4000 x 3000 JPEG of smooth colours, which takes a while to decode.
QString largeJpeg(const QTemporaryDir &dir)
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = qRgb(x % 256, y % 256, (x + y) % 256);
    }
    const QString path = dir.filePath(QStringLiteral("large.jpg"));
    EXPECT_TRUE(image.save(path, "JPG", 90));
    return path;
}

TEST(Loading, ALargePictureLoadsWhileTheWindowGoesOn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString picture = largeJpeg(dir);
    test::ScriptedDesktop desktop;
    window::frmMain window(desktop.services());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    int ticksWhileLoading = 0;
    bool busy = false;
    qint64 longestGap = 0;
    QElapsedTimer sinceTick;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (!window::loadingPicture())
            return;
        if (ticksWhileLoading++ == 0) {
            busy = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::BusyCursor;
            // Held back: GO (which would report the missing picture), a tab switch, a close.
            QTest::mouseClick(control<QPushButton>(window, QStringLiteral("cmdGo")), Qt::LeftButton);
            QTest::keyClick(&window, Qt::Key_Tab, Qt::ControlModifier);
            window.close();
        } else {
            longestGap = std::max(longestGap, sinceTick.elapsed());
        }
        sinceTick.restart();
    });
    watcher.start(0);
    desktop.fileAnswers.push_back(picture);
    window.cmdCd_Click(0);
    watcher.stop();

    EXPECT_GT(ticksWhileLoading, 0) << "no event came through while the picture was decoded";
    EXPECT_TRUE(busy);
    std::cout << "longest wait of the window during the load: " << longestGap << " ms\n";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(desktop.messages.empty()) << desktop.messages.front().text.toStdString();
    EXPECT_EQ(window.frontPanel(), 0);
    EXPECT_EQ(control<QLineEdit>(window, QStringLiteral("txtPicfile"))->text(), picture);
    EXPECT_EQ(control<QLabel>(window, QStringLiteral("lblHt"))->text(), QStringLiteral("3000"));
    EXPECT_EQ(control<QLabel>(window, QStringLiteral("lblWt"))->text(), QStringLiteral("4000"));
    EXPECT_TRUE(control<QLineEdit>(window, QStringLiteral("txtScale"))->isEnabled());
    // The close asked for during the load comes after it.
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }));
}

TEST(Loading, AnUnreadablePictureGivesItsMessageAfterTheLoad)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString broken = dir.filePath(QStringLiteral("broken.png"));
    test::writeFileContents(broken, "\x89PNG\r\n\x1a\nnot a picture");
    test::ScriptedDesktop desktop;
    window::frmMain window(desktop.services());
    window.show();
    desktop.fileAnswers.push_back(broken);
    window.cmdCd_Click(0);
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_TRUE(desktop.messages[0].text.contains(broken)) << desktop.messages[0].text.toStdString();
    EXPECT_TRUE(control<QLineEdit>(window, QStringLiteral("txtPicfile"))->text().isEmpty());
    EXPECT_FALSE(window::loadingPicture());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
