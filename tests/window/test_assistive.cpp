// SPDX-License-Identifier: MIT
// What a keyboard user and a screen reader meet beyond the basics of test_keyboard: the keys
// that switch tabs are each one shortcut, the focus and the news after GO, the events a tab
// switch sends, mnemonics that reach a chooser button, a help press taken back, and the whole
// path of a box that shows only its end. Events are caught by an update handler, as the
// desktop's bridge would receive them.

#include "accessibility.h"
#include "frmMain.h"
#include "testsupport.h"
#include "windowtesting.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

using namespace tessik;
using test::control;

namespace {

// One event as the bridge would see it.
struct Seen
{
    QAccessible::Event type;
    QString objectName; // of the object, or empty for a part without one (a page tab)
    QString name; // the accessible name of what the event is about
    bool selectedChanged = false;
    bool selectedNow = false;
};

std::vector<Seen> seenEvents;

void recordEvent(QAccessibleEvent *event)
{
    Seen seen { event->type(), event->object() ? event->object()->objectName() : QString(), {} };
    QAccessibleInterface *about = event->accessibleInterface();
    if (about && event->child() >= 0 && event->object())
        about = about->child(event->child()) ? about->child(event->child()) : about;
    if (about) {
        seen.name = about->text(QAccessible::Name);
        seen.selectedNow = about->state().selected;
    }
    if (event->type() == QAccessible::StateChanged)
        seen.selectedChanged = static_cast<QAccessibleStateChangeEvent *>(event)->changedStates().selected;
    seenEvents.push_back(seen);
}

class AssistiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        seenEvents.clear();
        window::setAccessibleEventWatcher(recordEvent);
    }
    void TearDown() override { window::setAccessibleEventWatcher(nullptr); }

    template<typename T = QWidget> T *find(const char *name) { return control<T>(window, QString::fromLatin1(name)); }

    test::ScriptedDesktop desktop;
    window::frmMain window { desktop.services() };
};

// Every spelling a platform may give one press of Ctrl+Shift+Tab (X11 offers the press under
// several at once) belongs to one shortcut, so a press never matches two; and each goes back
// one tab.
TEST_F(AssistiveTest, EachTabSwitchKeyIsOneShortcut)
{
    const std::vector<std::vector<QKeySequence>> spellings = {
        { QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), QKeySequence(Qt::CTRL | Qt::Key_Backtab),
          QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab) },
        { QKeySequence(Qt::CTRL | Qt::Key_Tab) },
    };
    for (const auto &oneKey : spellings) {
        int owners = 0;
        for (const QShortcut *shortcut : window.findChildren<QShortcut *>()) {
            const QList<QKeySequence> keys = shortcut->keys();
            if (std::any_of(oneKey.begin(), oneKey.end(), [&](const QKeySequence &k) { return keys.contains(k); }))
                ++owners;
        }
        EXPECT_EQ(owners, 1) << oneKey.front().toString().toStdString();
    }

    QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.shortcutmap.debug=true"));
    static QStringList ambiguous;
    ambiguous.clear();
    const QtMessageHandler before
        = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
              if (text.contains(QLatin1String("ambiguous"), Qt::CaseInsensitive))
                  ambiguous << text;
          });
    struct Press
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Press presses[] = { { Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier },
                              { Qt::Key_Backtab, Qt::ControlModifier },
                              { Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier } };
    int expected = 0;
    for (const Press &press : presses) {
        find("cmdGo")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), press.key, press.modifiers);
        expected = (expected + 4) % 5;
        EXPECT_EQ(window.frontPanel(), expected);
    }
    qInstallMessageHandler(before);
    QLoggingCategory::setFilterRules(QString());
    EXPECT_TRUE(ambiguous.isEmpty()) << ambiguous.join(QLatin1Char('\n')).toStdString();

    // Under X11 the press matches two spellings of the one shortcut, and the toolkit sends it
    // as an ambiguous shortcut event (as its shortcut map's log shows there): it still steps.
    QShortcut *back = nullptr;
    for (QShortcut *shortcut : window.findChildren<QShortcut *>()) {
        if (shortcut->keys().contains(QKeySequence(Qt::CTRL | Qt::Key_Backtab)))
            back = shortcut;
    }
    ASSERT_NE(back, nullptr);
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QShortcutEvent sent(QKeySequence(Qt::CTRL | Qt::Key_Backtab), back->id(), true);
    QT_WARNING_POP
    const int shownBefore = window.frontPanel();
    QApplication::sendEvent(back, &sent);
    EXPECT_EQ(window.frontPanel(), (shownBefore + 4) % 5);
}

// After GO the focus is back on GO, and the result is told to assistive technology.
TEST_F(AssistiveTest, GoGivesTheFocusBackAndAnnouncesTheResult)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    desktop.fileAnswers.push_back(test::smallPicture());
    window.cmdCd_Click(0);
    desktop.fileAnswers.push_back(dir.filePath(QStringLiteral("written.htm")));
    window.cmdCd_Click(1);

    const auto announced = [](const QString &news) {
        return std::any_of(seenEvents.begin(), seenEvents.end(), [&](const Seen &seen) {
            return seen.objectName == QLatin1String("lblStatus") && seen.type == QAccessible::NameChanged
                && seen.name == news;
        });
    };
    find("txtTitle")->setFocus();
    window.cmdGo_Click();
    ASSERT_TRUE(desktop.messages.empty());
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("cmdGo"));
    EXPECT_TRUE(announced(QStringLiteral("Page written: written.htm")));
    QAccessibleInterface *status = QAccessible::queryAccessibleInterface(find("lblStatus"));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->role(), QAccessible::AlertMessage);
    EXPECT_FALSE(status->state().invisible);

    // The same page again is news again; then a page that cannot be written: its error.
    seenEvents.clear();
    window.cmdGo_Click();
    EXPECT_TRUE(announced(QStringLiteral("Page written: written.htm")));
    desktop.fileAnswers.push_back(dir.filePath(QStringLiteral("no-such-folder/page.htm")));
    window.cmdCd_Click(1);
    find("imgcurtab")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_G, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !desktop.messages.empty(); }));
    EXPECT_TRUE(announced(desktop.messages.back().text)) << desktop.messages.back().text.toStdString();
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("cmdGo"));
}

// Ctrl+Tab from inside a panel moves the focus straight to the strip, and the tab left
// behind is told it is no longer selected.
TEST_F(AssistiveTest, TabSwitchFromAPanelGoesStraightToTheStrip)
{
    window.imgcurtab_MouseUp(1 * 1227 + 100);
    find("txtTitle")->setFocus();
    QStringList focusPath;
    const auto watch = QObject::connect(qApp, &QApplication::focusChanged, [&](QWidget *, QWidget *now) {
        focusPath << (now ? now->objectName() : QStringLiteral("(none)"));
    });
    seenEvents.clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    QObject::disconnect(watch);
    EXPECT_EQ(window.frontPanel(), 2);
    EXPECT_EQ(focusPath, QStringList { QStringLiteral("imgcurtab") });

    bool oldUnselected = false;
    bool newSelected = false;
    for (const Seen &seen : seenEvents) {
        if (seen.type != QAccessible::StateChanged || !seen.selectedChanged)
            continue;
        oldUnselected |= seen.name == QLatin1String("Web Page") && !seen.selectedNow;
        newSelected |= seen.name == QLatin1String("Font / Fill") && seen.selectedNow;
    }
    EXPECT_TRUE(oldUnselected);
    EXPECT_TRUE(newSelected);
}

// The mnemonic of a box that only a chooser fills reaches the chooser button beside it, from
// where Tab stays in the panel.
TEST_F(AssistiveTest, MnemonicsOfChooserBoxesReachTheirButtons)
{
    struct Case
    {
        int tab;
        Qt::Key letter;
        const char *button;
        const char *panel;
    };
    const Case cases[] = { { 0, Qt::Key_P, "cmdCd(0)", "pnlPanel(0)" },
                           { 0, Qt::Key_H, "cmdCd(1)", "pnlPanel(0)" },
                           { 1, Qt::Key_C, "cmdCd(2)", "pnlPanel(1)" },
                           { 2, Qt::Key_F, "cmdCd(3)", "pnlPanel(2)" } };
    for (const Case &c : cases) {
        window.imgcurtab_MouseUp(c.tab * 1227 + 100);
        find("imgcurtab")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), c.letter, Qt::AltModifier);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(c.button));
        // On through the panel, or past its last control to Launch Browser, never back to the strip.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *next = QApplication::focusWidget();
        ASSERT_NE(next, nullptr);
        EXPECT_TRUE(find(c.panel)->isAncestorOf(next) || next->objectName() == QLatin1String("chkLbrowser"))
            << c.button << " passed the focus to " << next->objectName().toStdString();
    }
}

TEST_F(AssistiveTest, FontSizeListIsCalledFontSize)
{
    window.imgcurtab_MouseUp(2500);
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(find("cboFsize"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::ComboBox);
    EXPECT_EQ(list->text(QAccessible::Name), QStringLiteral("Font Size"));
    EXPECT_EQ(list->text(QAccessible::Value), QStringLiteral("1"));
    ASSERT_EQ(list->childCount(), 1);
    EXPECT_EQ(list->child(0)->role(), QAccessible::List);
    QStringList labels;
    for (const auto &[other, relation] : list->relations(QAccessible::Label))
        labels << other->text(QAccessible::Name);
    EXPECT_EQ(labels, QStringList { QStringLiteral("Font Size:") });
}

// A press on "?" counts only when it is released on it.
TEST_F(AssistiveTest, HelpPressDraggedOffIsTakenBack)
{
    QWidget *help = find("imgHelp");
    QTest::mousePress(help, Qt::LeftButton, {}, help->rect().center());
    QTest::mouseRelease(help, Qt::LeftButton, {}, QPoint(-40, 60));
    EXPECT_TRUE(desktop.opened.isEmpty());
    EXPECT_EQ(window.helpPicture(), 100);
    // A release on it without its press does nothing either; a click opens help.
    QTest::mouseRelease(help, Qt::LeftButton, {}, help->rect().center());
    EXPECT_TRUE(desktop.opened.isEmpty());
    QTest::mouseClick(help, Qt::LeftButton, {}, help->rect().center());
    EXPECT_EQ(desktop.opened.size(), 1);
}

TEST_F(AssistiveTest, PathBoxesGiveTheWholePath)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString page = dir.filePath(QStringLiteral("a-folder-with-a-rather-long-name/and-a-long-page-name.htm"));
    desktop.fileAnswers.push_back(test::smallPicture());
    window.cmdCd_Click(0);
    desktop.fileAnswers.push_back(page);
    window.cmdCd_Click(1);
    for (const auto &[box, path] :
         { std::pair { "txtPicfile", test::smallPicture() }, std::pair { "txtHtmlfile", page } }) {
        auto *field = find<QLineEdit>(box);
        EXPECT_EQ(field->toolTip(), path);
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(field);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->text(QAccessible::Description), path);
    }
    window.cmdReset_Click();
    EXPECT_TRUE(find<QLineEdit>("txtPicfile")->toolTip().isEmpty());
}

} // namespace
