// SPDX-License-Identifier: MIT
// The preview window, driven through the main window offscreen: how it is opened, how it
// follows the options, its zoom and scrolling, its status line and the colour tolerance.

#include "accessibility.h"
#include "clitesting.h"
#include "generationrun.h"
#include "panels.h"
#include "previewtesting.h"
#include "testsupport.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyleFactory>
#include <QWheelEvent>

#include <cmath>

using namespace tessik;
using tessik::test::PreviewTest;

namespace {

QString screenshotPath(const QString &name)
{
    // mkpath succeeds when the folder is already there, so each test can ask for a path without
    // caring which one ran first.
    QDir().mkpath(QStringLiteral(TESSIK_SCREENSHOT_DIR));
    return QStringLiteral(TESSIK_SCREENSHOT_DIR "/") + name + QStringLiteral(".png");
}

// The colour of the view's pixel at `at` (in the view's own pixels) in a grab of it.
QColor viewPixel(window::PreviewView &view, QPoint at)
{
    // The grab is in device pixels while `at` is in the view's own, so the point is scaled: at a
    // ratio of 2, (3, 3) is read at (6, 6).
    const QImage shot = view.viewport()->grab().toImage();
    const double ratio = shot.devicePixelRatio();
    return shot.pixelColor(QPoint(static_cast<int>(at.x() * ratio), static_cast<int>(at.y() * ratio)));
}

TEST_F(PreviewTest, TheButtonSitsInFreeSpaceOfTheFilesPanel)
{
    auto *button = find<QPushButton>(QStringLiteral("cmdPreview"));
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Preview"));
    EXPECT_EQ(button->parentWidget()->objectName(), QStringLiteral("pnlPanel(0)"));
    // It covers no control the panel had before it, and lies inside the panel.
    for (QWidget *other : button->parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (other != button) {
            EXPECT_FALSE(button->geometry().intersects(other->geometry())) << other->objectName().toStdString();
        }
    }
    EXPECT_TRUE(button->parentWidget()->rect().contains(button->geometry()));
    // An exact rectangle, so a shift of the Reset button fails here even when it overlaps nothing.
    EXPECT_EQ(find<QPushButton>(QStringLiteral("cmdReset"))->geometry(), QRect(326, 104, 67, 24));
}

TEST_F(PreviewTest, TheButtonAndBothShortcutsOpenTheWindow)
{
    // The shortcuts are sent as key events to the main window, which has to be on screen to act on
    // them.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    struct Way
    {
        const char *name;
        std::function<void()> open;
    };
    const Way ways[] = {
        { "button", [&] { find<QPushButton>(QStringLiteral("cmdPreview"))->click(); } },
        { "F5", [&] { QTest::keyClick(&window, Qt::Key_F5); } },
        { "Ctrl+P", [&] { QTest::keyClick(&window, Qt::Key_P, Qt::ControlModifier); } },
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        // The preview is closed before each way; left open by the way before, it would pass the
        // visibility check without the way having worked.
        preview().close();
        ASSERT_FALSE(preview().isVisible());
        // The main window takes activation and focus back from the preview, and the events are
        // processed, before the next key is sent to it.
        window.activateWindow();
        window.setFocus();
        QApplication::processEvents();
        way.open();
        EXPECT_TRUE(preview().isVisible());
        // Not modal, so the options in the main window can still be changed while the preview is
        // open.
        EXPECT_FALSE(preview().isModal());
        EXPECT_TRUE(preview().isWindow());
    }
    // Resizable, unlike the main window.
    preview().resize(500, 400);
    QApplication::processEvents();
    EXPECT_EQ(preview().size(), QSize(500, 400));
    // Escape closes it again.
    QTest::keyClick(&view(), Qt::Key_Escape);
    EXPECT_FALSE(preview().isVisible());
}

TEST_F(PreviewTest, FollowsEveryKindOfOptionChange)
{
    loadImage(test::bandsImage(60, 40));
    window.cmdPreview_Click();
    ASSERT_TRUE(waitDrawn());
    EXPECT_EQ(preview().sizeText(), QStringLiteral("60 x 40 cells"));
    // Kept for the last check of the test, which compares it with the page after the whole table
    // has been applied.
    const QSizeF startPage = view().pageSize();

    struct Change
    {
        const char *name;
        std::function<void()> make;
        std::function<void()> check;
    };
    // The changes add up, since nothing is undone between them: the 30 x 20 cells made by the
    // scale are the 20 rows in the height checks, and the colour set second is what the fill check
    // looks for. Moving an entry means working out the numbers of those after it again.
    const Change changes[] = {
        { "scale", [&] { box("txtScale")->setText(QStringLiteral("50")); },
          [&] { EXPECT_EQ(preview().sizeText(), QStringLiteral("30 x 20 cells")); } },
        { "background colour", [&] { box("txtBgcolor")->setText(QStringLiteral("336699")); },
          [&] { EXPECT_EQ(viewPixel(view(), QPoint(2, 2)), QColor(0x33, 0x66, 0x99)); } },
        // A row of 30 one-character cells ends where one of two-character cells would go on.
        { "fill of one character", [&] { box("txtFill")->setText(QStringLiteral("X")); },
          [&] {
              // 8 is the page's margin and 5.42 the width of a character. One-character cells end
              // at 8 + 30 * 5.42 = 170.6 and two-character cells would reach 333.2; the point,
              // 251, lies between them, so it shows the background only if the cells became
              // narrower.
              EXPECT_EQ(viewPixel(view(), QPoint(static_cast<int>(8 + 30 * 5.42 * 1.5), 20)), QColor(0x33, 0x66, 0x99));
          } },
        // The rows' height is 2ch of a 9, 10 and 12 pixel font, on the browser's 1/64 pixel.
        { "font size 1", [] {}, [&] { EXPECT_NEAR(view().pageSize().height(), 16 + 20 * 10.84375, 0.01); } },
        { "font size 2", [&] { find<QComboBox>(QStringLiteral("cboFsize"))->setCurrentIndex(1); },
          [&] { EXPECT_NEAR(view().pageSize().height(), 16 + 20 * 12.046875, 0.01); } },
        { "large", [&] { find<QCheckBox>(QStringLiteral("chkLarge"))->setChecked(true); },
          [&] { EXPECT_NEAR(view().pageSize().height(), 16 + 20 * 14.453125, 0.01); } },
        { "picture", [&] { loadImage(test::bandsImage(24, 12), QStringLiteral("second.bmp")); },
          [&] { EXPECT_EQ(preview().sizeText(), QStringLiteral("24 x 12 cells")); } },
    };
    for (const Change &change : changes) {
        SCOPED_TRACE(change.name);
        change.make();
        // The options reach the drawing with a delay, so a check made straight after the change
        // could still see the page before it.
        ASSERT_TRUE(waitDrawn());
        change.check();
    }
    EXPECT_NE(view().pageSize(), startPage);
}

TEST_F(PreviewTest, DrawsTheCellsInThePixelsColours)
{
    // A red and a blue half: a cell in the middle of each half shows its colour, and with the
    // background colour of the blue half it is blank.
    QImage image(20, 10, QImage::Format_RGB32);
    // Columns 0 to 9 are red and 10 to 19 blue, which puts the edge between the halves exactly in
    // the middle of the picture.
    for (int x = 0; x < 20; ++x) {
        for (int y = 0; y < 10; ++y)
            image.setPixel(x, y, x < 10 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    }
    loadImage(image);
    box("txtFill")->setText(QString(2, QChar(0x2588))); // full blocks: ink over the whole cell
    window.cmdPreview_Click();
    ASSERT_TRUE(waitDrawn());
    // Taken after the fill is set, because the cell's width follows from the options.
    const window::CellLayout layout = window::cellLayout(window.pageOptions());
    // A quarter of the width is the middle of the first of the cell's two characters, which keeps
    // the point off the seam between them. The 8 is the margin on both axes.
    const auto cellMiddle = [&](int x, int y) {
        return QPoint(static_cast<int>(8 + (x + 0.25) * layout.cellWidth),
                      static_cast<int>(8 + (y + 0.5) * layout.rowHeight));
    };
    EXPECT_EQ(viewPixel(view(), cellMiddle(3, 4)), QColor(255, 0, 0));
    EXPECT_EQ(viewPixel(view(), cellMiddle(15, 4)), QColor(0, 0, 255));
    // Centred: the picture's middle is the view's.
    find<QCheckBox>(QStringLiteral("chkCenter"))->setChecked(true);
    ASSERT_TRUE(waitDrawn());
    // Centred, the seam between columns 9 and 10 falls on the view's middle, so 3 pixels to the
    // left is still column 9 and 3 to the right column 10. At a row height of about 10.84, y = 30
    // is in row 2, as (30 - 8) / 10.84 is a little over 2.
    const int middle = view().viewport()->width() / 2;
    EXPECT_EQ(viewPixel(view(), QPoint(middle - 3, 30)), QColor(255, 0, 0));
    EXPECT_EQ(viewPixel(view(), QPoint(middle + 3, 30)), QColor(0, 0, 255));
}

TEST_F(PreviewTest, ZoomsByWheelKeysAndButtons)
{
    loadImage(test::bandsImage(200, 150));
    window.cmdPreview_Click();
    preview().resize(600, 450);
    // The window must be active before the zoom keys are sent to its view.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&preview()));
    ASSERT_TRUE(waitDrawn());
    ASSERT_DOUBLE_EQ(view().zoom(), 1.0);

    // An angle of 120 is one notch of a common wheel, turned away from the user; with Ctrl held it
    // zooms instead of scrolling. One notch is one step, a factor of 1.25.
    QWheelEvent wheel(QPointF(100, 100), view().viewport()->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view().viewport(), &wheel);
    EXPECT_DOUBLE_EQ(view().zoom(), 1.25);
    QTest::keyClick(&view(), Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(view().zoom(), 1.0);
    QTest::keyClick(&view(), Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(view().zoom(), 1.25);
    // The equals key counts as plus, which on many keyboards is the same key with Shift. This
    // second step multiplies, giving 1.5625, and does not add 0.25.
    QTest::keyClick(&view(), Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(view().zoom(), 1.25 * 1.25);

    find<QPushButton>(QStringLiteral("cmdFit"))->click();
    // The fitted size is worked out from the layout and the 200 by 150 cells, not asked from the
    // view, so the view's zoom is checked against a separate figure.
    const QSizeF fitted = window::pageSize(window::cellLayout(window.pageOptions()), 200, 150, 0) * view().zoom();
    // Neither side may be larger than the viewport; the half pixel allows for rounding.
    EXPECT_LE(fitted.width(), view().viewport()->width() + 0.5);
    EXPECT_LE(fitted.height(), view().viewport()->height() + 0.5);
    // At least one side must come within a pixel of the viewport. Without this, a zoom far too
    // small would pass the two checks above.
    EXPECT_TRUE(std::abs(fitted.width() - view().viewport()->width()) < 1
                || std::abs(fitted.height() - view().viewport()->height()) < 1);
    ASSERT_TRUE(waitDrawn());
    EXPECT_EQ(view().verticalScrollBar()->maximum(), 0);

    find<QPushButton>(QStringLiteral("cmdActualSize"))->click();
    EXPECT_DOUBLE_EQ(view().zoom(), 1.0);
    ASSERT_TRUE(waitDrawn());
}

TEST_F(PreviewTest, ScrollsByKeysAndWheel)
{
    // With 300 rows of 10.84375 pixels and two margins of 8 the page is about 3269 pixels high,
    // far more than the window, which leaves room for the scrolling below.
    loadImage(test::bandsImage(300, 300));
    window.cmdPreview_Click();
    preview().resize(500, 400);
    ASSERT_TRUE(waitDrawn());
    QScrollBar *vertical = view().verticalScrollBar();
    QScrollBar *horizontal = view().horizontalScrollBar();
    // With no range to scroll, the checks for 0 and for the maximum would hold without a key doing
    // anything.
    ASSERT_GT(vertical->maximum(), 0);
    ASSERT_GT(horizontal->maximum(), 0);
    view().setFocus();
    QTest::keyClick(&view(), Qt::Key_Down);
    EXPECT_GT(vertical->value(), 0);
    QTest::keyClick(&view(), Qt::Key_PageDown);
    const int afterPage = vertical->value();
    // The value includes the step of the Down key before it, so a whole viewport is the least it
    // can be.
    EXPECT_GE(afterPage, view().viewport()->height());
    QTest::keyClick(&view(), Qt::Key_Right);
    EXPECT_GT(horizontal->value(), 0);
    // End is checked for the vertical bar alone, while Home has to bring both bars back, including
    // the step made by the Right key.
    QTest::keyClick(&view(), Qt::Key_End);
    EXPECT_EQ(vertical->value(), vertical->maximum());
    QTest::keyClick(&view(), Qt::Key_Home);
    EXPECT_EQ(vertical->value(), 0);
    EXPECT_EQ(horizontal->value(), 0);
    // A negative angle turns the wheel towards the user, which scrolls down; there is no modifier,
    // so the zoom is left alone.
    QWheelEvent wheel(QPointF(100, 100), view().viewport()->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view().viewport(), &wheel);
    EXPECT_GT(vertical->value(), 0);
    // Dragging the page with the left button moves it with the pointer.
    const int before = vertical->value();
    // Both values are read after the wheel event, as the drag is measured from wherever that left
    // the page.
    const int beforeLeft = horizontal->value();
    QTest::mousePress(view().viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 200));
    QTest::mouseMove(view().viewport(), QPoint(150, 120));
    QTest::mouseRelease(view().viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 120));
    // The pointer goes from (200, 200) to (150, 120), 50 to the left and 80 up. The page follows
    // it, so the scroll values grow by 50 and 80, the opposite sign to the movement.
    EXPECT_EQ(vertical->value(), before + 80);
    EXPECT_EQ(horizontal->value(), beforeLeft + 50);
    // What scrolled into sight is drawn too.
    EXPECT_TRUE(waitDrawn());
}

// `set` receives the running fixture and changes the options through its public members, so a case
// needs no test body of its own.
struct CountCase
{
    const char *name;
    std::function<void(PreviewTest &)> set;
};

class ByteCount : public PreviewTest, public ::testing::WithParamInterface<CountCase>
{
};

// The status line's count is the size of the page GO then writes.
TEST_P(ByteCount, IsTheSizeOfTheWrittenPage)
{
    // The picture is loaded before the case's options are set, and the preview is opened last, so
    // its first count already meets both.
    loadImage(test::bandsImage(70, 45));
    GetParam().set(*this);
    window.cmdPreview_Click();
    ASSERT_TRUE(waitCounted());
    // The optional may be read here because waitCounted returned true only with a value in it.
    const quint64 counted = *preview().byteCount();
    EXPECT_EQ(preview().bytesText(), QStringLiteral("%1 bytes").arg(counted));
    const QString page = path(QStringLiteral("page.htm"));
    // The chooser's answer has to be queued before the click that asks for it. Index 1 chooses the
    // page to write, 0 the picture.
    desktop.fileAnswers.push_back(page);
    window.cmdCd_Click(1);
    window.cmdGo_Click();
    ASSERT_TRUE(QFileInfo::exists(page));
    EXPECT_EQ(static_cast<quint64>(QFileInfo(page).size()), counted);
}

// Each case runs as a test of its own, under its `name`, with a new window, so options set by one
// do not reach the next.
INSTANTIATE_TEST_SUITE_P(
    OptionSets, ByteCount,
    ::testing::Values(CountCase { "Start", [](PreviewTest &) {} },
                      CountCase { "StylesAndText",
                                  [](PreviewTest &test) {
                                      // Letters outside ASCII in the title and the fill, where the
                                      // number of characters need not be the number of bytes.
                                      test.box("txtTitle")->setText(QStringLiteral("Ein Titel \u00e4\u00f6\u00fc"));
                                      test.box("txtFill")->setText(QStringLiteral("\u00e9"));
                                      test.find<QCheckBox>(QStringLiteral("chkBold"))->setChecked(true);
                                      test.find<QCheckBox>(QStringLiteral("chkCenter"))->setChecked(true);
                                      test.find<QCheckBox>(QStringLiteral("chkStrike"))->setChecked(true);
                                  } },
                      CountCase { "BlanksAndScale",
                                  [](PreviewTest &test) {
                                      // The border of bandsImage is white as well, so this
                                      // background meets cells of its own colour. A scale of 150
                                      // enlarges the picture, where 50 would halve it.
                                      test.box("txtBgcolor")->setText(QStringLiteral("FFFFFF"));
                                      test.box("txtScale")->setText(QStringLiteral("150"));
                                  } },
                      CountCase { "Tolerance", [](PreviewTest &test) { test.preview().tolerance()->setValue(12); } }),
    [](const ::testing::TestParamInfo<CountCase> &param) { return std::string(param.param.name); });

TEST_F(PreviewTest, ToleranceIsAnOptionThatResetClears)
{
    // A soft ramp: neighbouring pixels close in colour, so a tolerance merges them.
    QImage ramp(120, 40, QImage::Format_RGB32);
    // From one column to the next red changes by 2 and blue by 1, from one row to the next green
    // by 1; these steps are well below the tolerance of 8 set later. The values stay in range: red
    // ends at 238, green at 139, blue at 81.
    for (int y = 0; y < ramp.height(); ++y) {
        for (int x = 0; x < ramp.width(); ++x)
            ramp.setPixel(x, y, qRgb(x * 2, 100 + y, 200 - x));
    }
    loadImage(ramp);
    window.cmdPreview_Click();
    QSpinBox *tolerance = preview().tolerance();
    EXPECT_EQ(tolerance->minimum(), 0);
    EXPECT_EQ(tolerance->maximum(), 32);
    EXPECT_EQ(tolerance->value(), 0);
    EXPECT_EQ(tolerance->accessibleName(), QStringLiteral("Colour tolerance"));
    ASSERT_TRUE(waitCounted());
    // The count at tolerance 0, kept as the measure for the merged page.
    const quint64 exact = *preview().byteCount();

    tolerance->setValue(8);
    // Checked without a wait: the option changes together with the box, and only the drawing and
    // counting come later.
    EXPECT_EQ(window.pageOptions().colorTolerance, 8);
    // This waits for previewPending to clear as well as for a count, because a count alone could
    // still be the one of tolerance 0.
    ASSERT_TRUE(waitCounted());
    const quint64 merged = *preview().byteCount();
    // Merging has to save more than a quarter: for an exact count of 1000, 749 bytes pass and 750
    // do not.
    EXPECT_LT(merged, exact * 3 / 4);

    // GO writes the page of the tolerance, the one the command line writes with it.
    const QString page = path(QStringLiteral("merged.htm"));
    desktop.fileAnswers.push_back(page);
    window.cmdCd_Click(1);
    window.cmdGo_Click();
    EXPECT_EQ(static_cast<quint64>(QFileInfo(page).size()), merged);
    // The command line gets the same bitmap and only the tolerance, so the window's other options
    // must still be at their start values for the two pages to agree. It writes to a name of its
    // own, which keeps both files for the comparison.
    const test::CliResult cli
        = test::runCli({ QStringLiteral("-q"), QStringLiteral("--tolerance"), QStringLiteral("8"), QStringLiteral("-o"),
                         path(QStringLiteral("cli.htm")), path(QStringLiteral("picture.bmp")) });
    ASSERT_EQ(cli.exitCode, 0) << cli.err.toStdString();
    // The contents are compared, since two different pages could have the same size.
    EXPECT_EQ(test::fileContents(page), test::fileContents(path(QStringLiteral("cli.htm"))));

    // The options shown again (as Reset does) hold the tolerance too: Reset brings back 0.
    find<QPushButton>(QStringLiteral("cmdReset"))->click();
    // Both the box and the option are checked, as one could be reset without the other.
    EXPECT_EQ(tolerance->value(), 0);
    EXPECT_EQ(window.pageOptions().colorTolerance, 0);
}

TEST_F(PreviewTest, ToleranceZeroWritesTheExactPage)
{
    loadImage(test::bandsImage(50, 30));
    window.cmdPreview_Click();
    // Set and taken back without a wait between, so a tolerance of 5 that lingered in the options
    // or in a pending update would show in the page.
    preview().tolerance()->setValue(5);
    preview().tolerance()->setValue(0);
    const QString page = path(QStringLiteral("exact.htm"));
    desktop.fileAnswers.push_back(page);
    window.cmdCd_Click(1);
    window.cmdGo_Click();
    // No tolerance is passed here, so this also holds the command line's default to the same page
    // as 0 in the window.
    const test::CliResult cli = test::runCli({ QStringLiteral("-q"), QStringLiteral("-o"),
                                               path(QStringLiteral("cli.htm")), path(QStringLiteral("picture.bmp")) });
    ASSERT_EQ(cli.exitCode, 0) << cli.err.toStdString();
    EXPECT_EQ(test::fileContents(page), test::fileContents(path(QStringLiteral("cli.htm"))));
}

TEST_F(PreviewTest, TellsAScreenReaderThePagesSize)
{
    // Static, so that the watcher's lambda can reach it without a capture. It therefore outlives
    // the test and is cleared first, in case the test is repeated in one process.
    static std::vector<QString> told;
    told.clear();
    // Installed before the picture is loaded, so that no announcement is missed. An event may come
    // without an interface, so that is tested before its name is read.
    window::setAccessibleEventWatcher([](QAccessibleEvent *event) {
        if (event->type() == QAccessible::Alert && event->accessibleInterface())
            told.push_back(event->accessibleInterface()->text(QAccessible::Name));
    });
    loadImage(test::bandsImage(33, 21));
    window.cmdPreview_Click();
    ASSERT_TRUE(waitCounted());
    // Removed before the checks, so nothing is added to `told` while it is read.
    window::setAccessibleEventWatcher(nullptr);
    EXPECT_EQ(view().accessibleName(), QStringLiteral("Page preview, 33 x 21 cells"));
    ASSERT_FALSE(told.empty());
    // The last announcement is the one that counts, as earlier ones may belong to a state before
    // the count was ready.
    EXPECT_TRUE(told.back().startsWith(QStringLiteral("Page preview, 33 x 21 cells, "))) << told.back().toStdString();
    EXPECT_TRUE(told.back().endsWith(QStringLiteral(" bytes"))) << told.back().toStdString();
    // Every control of the window has a name, and Tab reaches the view and the tolerance.
    for (QWidget *widget : preview().findChildren<QWidget *>()) {
        // The line edit inside a spin box is left out: it takes the focus, but the name belongs to
        // the spin box around it, which the loop visits by itself. isVisibleTo leaves out controls
        // hidden within the window.
        if (widget->focusPolicy() & Qt::TabFocus && widget->isVisibleTo(&preview())
            && !qobject_cast<QAbstractSpinBox *>(widget->parentWidget())) {
            EXPECT_FALSE(QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name).isEmpty())
                << widget->metaObject()->className() << " " << widget->objectName().toStdString();
        }
    }
}

// Light and dark, at the screen's ratio (1, and 2 in the second run): the view's pixels are
// the page's own in both, and the pictures are written for a person to look at.
TEST_F(PreviewTest, PreviewScreenshotsLightAndDark)
{
    // The palette belongs to the whole application, so the start one is kept and put back at the
    // end for the tests that follow.
    const QPalette start = QApplication::palette();
    QImage photo(80, 50, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y) {
        for (int x = 0; x < photo.width(); ++x) {
            // An ellipse of coloured cells on black. With a radius of 30 and the rows stretched by
            // 1.6 it takes columns 11 to 69 and rows 7 to 43, so the corners stay black.
            const double dx = x - 40, dy = (y - 25) * 1.6;
            photo.setPixel(x, y, dx * dx + dy * dy < 900 ? qRgb(230, 40 + y * 3, 40 + x * 2) : qRgb(0, 0, 0));
        }
    }
    loadImage(photo);
    find<QCheckBox>(QStringLiteral("chkBold"))->setChecked(true);
    window.cmdPreview_Click();
    preview().resize(640, 480);
    // Rounded to a whole number, because it becomes part of the file names: runs at ratios 1 and 2
    // write separate pictures.
    const int ratio = static_cast<int>(std::lround(preview().devicePixelRatioF()));
    QPalette dark = start;
    // Base is among the grey roles on purpose for the check below: a view that painted its page
    // with the palette would show this grey instead of black.
    for (const QPalette::ColorRole role : { QPalette::Window, QPalette::Button, QPalette::Base })
        dark.setColor(role, QColor(42, 46, 50));
    for (const QPalette::ColorRole role : { QPalette::WindowText, QPalette::ButtonText, QPalette::Text })
        dark.setColor(role, QColor(239, 240, 241));
    for (const auto &[name, palette] : { std::pair { "light", start }, std::pair { "dark", dark } }) {
        QApplication::setPalette(palette);
        // Waits again for each palette, so the grab does not catch a view that is still drawing.
        ASSERT_TRUE(waitDrawn());
        const QImage shot = preview().grab().toImage();
        EXPECT_EQ(static_cast<int>(std::lround(shot.devicePixelRatio())), ratio);
        // The page's black is the page's, whatever the palette.
        EXPECT_EQ(viewPixel(view(), QPoint(3, 3)), QColor(0, 0, 0));
        EXPECT_TRUE(
            shot.save(screenshotPath(QStringLiteral("preview-%1-ratio%2").arg(QLatin1String(name)).arg(ratio))));
    }
    QApplication::setPalette(start);
}

} // namespace

namespace {

// The page's background image is tiled from the page's top left, under the cells; the ascii
// picture's characters fill the cells until the text ends, and the cells after it stay blank;
// zoomed to fit, the whole page shows in blocks of the cells' colours.
TEST_F(PreviewTest, BackgroundImageAsciiTextAndFit)
{
    // The 35 pixels of the tile all differ in colour, so tiles shifted by a single pixel are
    // noticed. The points checked lie inside the 8 pixel margin, clear of the cells; (3, 6) is
    // already in the second row of tiles, where 6 % 5 is 1.
    QImage tile(7, 5, QImage::Format_RGB32);
    for (int y = 0; y < tile.height(); ++y) {
        for (int x = 0; x < tile.width(); ++x)
            tile.setPixel(x, y, qRgb(40 * x, 50 * y, 200));
    }
    ASSERT_TRUE(tile.save(path(QStringLiteral("tile.png"))));
    loadImage(test::bandsImage(40, 20));
    const QString text = path(QStringLiteral("text.txt"));
    test::writeFileContents(text, QByteArray("Tessik@").repeated(40)); // 280 characters: 7 rows of 40
    find<QCheckBox>(QStringLiteral("chkAscii"))->setChecked(true);
    // The text is queued and chosen before the tile is, because both choosers take their answers
    // from the same list: index 5 asks for the ascii file, 4 for the background image.
    desktop.fileAnswers.push_back(text);
    window.cmdCd_Click(5);
    find<QCheckBox>(QStringLiteral("chkBgimage"))->setChecked(true);
    desktop.fileAnswers.push_back(path(QStringLiteral("tile.png")));
    window.cmdCd_Click(4);
    window.cmdPreview_Click();
    preview().resize(700, 500);
    ASSERT_TRUE(waitDrawn());

    // The margin shows the tiles as they lie from the page's top left.
    for (const QPoint at : { QPoint(1, 1), QPoint(3, 6), QPoint(6, 2) })
        EXPECT_EQ(viewPixel(view(), at), tile.pixelColor(at.x() % 7, at.y() % 5)) << at.x() << ", " << at.y();
    const window::CellLayout layout = window::cellLayout(window.pageOptions());
    // Counts the pixels of a row that differ from the tile expected under them. A row without
    // characters gives 0, and that holds only if the background also runs on correctly beneath the
    // cells.
    const auto rowInk = [&](int row) {
        const QImage shot = view().viewport()->grab().toImage();
        const double ratio = shot.devicePixelRatio();
        int differing = 0;
        // The loops run over device pixels, so that at a ratio of 2 no pixel of the row is
        // skipped.
        const int top = static_cast<int>(layout.rowTop(static_cast<size_t>(row)) * ratio);
        for (int y = top; y < top + static_cast<int>(layout.rowHeight * ratio); ++y) {
            for (int x = static_cast<int>(8 * ratio); x < static_cast<int>((8 + 40 * layout.cellWidth) * ratio); ++x) {
                // Back to page pixels before the tile is looked up: at a ratio of 2, device column
                // 30 is page column 15, which is column 1 of the tile.
                const QColor under = tile.pixelColor(static_cast<int>(x / ratio) % 7, static_cast<int>(y / ratio) % 5);
                differing += shot.pixelColor(x, y) != under;
            }
        }
        return differing;
    };
    EXPECT_GT(rowInk(3), 100);
    // Row 6 is the last with text and row 7 the first without, as 280 / 40 is 7, so the two checks
    // together pin the exact end.
    EXPECT_GT(rowInk(6), 100);
    EXPECT_EQ(rowInk(7), 0);
    EXPECT_EQ(rowInk(15), 0);
    EXPECT_TRUE(preview().grab().save(screenshotPath(QStringLiteral("preview-ascii-background"))));

    // A large picture fitted: its cells are a few pixels or less, drawn as blocks.
    find<QCheckBox>(QStringLiteral("chkAscii"))->setChecked(false);
    find<QCheckBox>(QStringLiteral("chkBgimage"))->setChecked(false);
    QImage photo(900, 600, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y) {
        // unused
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb(x * 255 / 900, y * 255 / 600, 255 - x * 255 / 900));
    }
    loadImage(photo, QStringLiteral("photo.bmp"));
    ASSERT_TRUE(waitDrawn());
    find<QPushButton>(QStringLiteral("cmdFit"))->click();
    ASSERT_TRUE(waitDrawn());
    // The 600 rows alone make the page about 6500 pixels high, and the window is 500, so the
    // fitted zoom cannot be more than about 0.077. A row is then less than a pixel high.
    EXPECT_LT(view().zoom(), 0.1);
    EXPECT_EQ(view().verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(view().horizontalScrollBar()->maximum(), 0);
    // The top left is blue-ish and the bottom right yellow-ish, both over the black page.
    const QSizeF shown = window::pageSize(layout, 900, 600, 0) * view().zoom();
    const QColor topLeft
        = viewPixel(view(), QPoint(static_cast<int>(shown.width() * 0.1), static_cast<int>(shown.height() * 0.1)));
    const QColor bottomRight
        = viewPixel(view(), QPoint(static_cast<int>(shown.width() * 0.9), static_cast<int>(shown.height() * 0.9)));
    // Channels are compared with each other and not with exact values, because the blocks are
    // mixed with the black under them. In the picture, pixel (90, 60) is (25, 25, 230) and pixel
    // (810, 540) is (229, 229, 26).
    EXPECT_GT(topLeft.blue(), topLeft.red());
    EXPECT_GT(bottomRight.red(), bottomRight.blue());
    EXPECT_GT(bottomRight.green(), bottomRight.blue());
    EXPECT_TRUE(preview().grab().save(screenshotPath(QStringLiteral("preview-fit"))));
}

} // namespace
