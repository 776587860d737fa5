// SPDX-License-Identifier: MIT
// The window without a mouse and for assistive technology: what takes the focus, the keys that
// switch tabs, press buttons and links and open help, the mnemonics, and the accessibility
// tree (names, roles, states, values) as QAccessible shows it to a screen reader. Also drops,
// which are only ever taken as a copy, and a GO whose canvas is built while the window goes on.

#include "frmMain.h"
#include "gorun.h"
#include "pastedpicture.h"
#include "progressdisplay.h"
#include "testsupport.h"
#include "windowkeys.h"
#include "windowtesting.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

using namespace tessik;
using test::control;
using test::smallPicture;

namespace {

class KeyboardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    test::ScriptedDesktop desktop;
    window::frmMain window { desktop.services() };

    template<typename T = QWidget> T *find(const char *name) { return control<T>(window, QString::fromLatin1(name)); }

    // Gives `name` the focus and presses `key` on whatever has the focus then.
    void press(const char *name, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        find(name)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }

    static QAccessibleInterface *accessible(QObject *object)
    {
        QAccessibleInterface *result = QAccessible::queryAccessibleInterface(object);
        EXPECT_NE(result, nullptr);
        return result;
    }
};

TEST_F(KeyboardTest, OnlyTheFrontPanelsControlsAreShownAndReported)
{
    for (int tab = 0; tab < 5; ++tab) {
        window.imgcurtab_MouseUp(tab * 1227 + 100);
        for (int panel = 0; panel < 5; ++panel) {
            QWidget *panelWidget = find(qPrintable(QStringLiteral("pnlPanel(%1)").arg(panel)));
            for (QWidget *child : panelWidget->findChildren<QWidget *>()) {
                // Parts a control keeps hidden itself (a list's popup) stay out of this.
                if (!child->isVisibleTo(panelWidget))
                    continue;
                EXPECT_EQ(child->isVisible(), panel == tab) << child->objectName().toStdString();
                if (QAccessibleInterface *node = QAccessible::queryAccessibleInterface(child)) {
                    EXPECT_EQ(node->state().invisible, panel != tab) << child->objectName().toStdString();
                }
            }
        }
    }
}

struct SwitchCase
{
    const char *name;
    const char *focused; // on the tab the case starts from
    int from;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int to;
};

class TabKeys : public KeyboardTest, public ::testing::WithParamInterface<SwitchCase>
{
};

TEST_P(TabKeys, MoveBetweenTheTabs)
{
    const SwitchCase &c = GetParam();
    window.imgcurtab_MouseUp(c.from * 1227 + 100);
    press(c.focused, c.key, c.modifiers);
    EXPECT_EQ(window.frontPanel(), c.to);
    EXPECT_EQ(window.stripPicture(), c.to + 1);
    EXPECT_EQ(test::panelInFront(window), c.to);
    QWidget *focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_TRUE(focused->isVisible()) << "the focus was left on a hidden control: "
                                      << focused->objectName().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, TabKeys,
    ::testing::Values(
        SwitchCase { "CtrlTabFromABox", "txtTitle", 1, Qt::Key_Tab, Qt::ControlModifier, 2 },
        SwitchCase { "CtrlTabWrapsAround", "Label8", 4, Qt::Key_Tab, Qt::ControlModifier, 0 },
        SwitchCase { "CtrlShiftTab", "cmdCd(3)", 2, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 1 },
        SwitchCase { "CtrlShiftTabWraps", "cmdGo", 0, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 4 },
        SwitchCase { "CtrlPageDown", "txtAdd(1)", 3, Qt::Key_PageDown, Qt::ControlModifier, 4 },
        SwitchCase { "CtrlPageUp", "chkBold", 2, Qt::Key_PageUp, Qt::ControlModifier, 1 },
        SwitchCase { "RightOnTheStrip", "imgcurtab", 0, Qt::Key_Right, Qt::NoModifier, 1 },
        SwitchCase { "LeftOnTheStripWraps", "imgcurtab", 0, Qt::Key_Left, Qt::NoModifier, 4 },
        SwitchCase { "DownOnTheStrip", "imgcurtab", 3, Qt::Key_Down, Qt::NoModifier, 4 },
        SwitchCase { "EndOnTheStrip", "imgcurtab", 1, Qt::Key_End, Qt::NoModifier, 4 },
        SwitchCase { "HomeOnTheStrip", "imgcurtab", 3, Qt::Key_Home, Qt::NoModifier, 0 }),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(KeyboardTest, F1OpensHelpAndEnterOrSpaceOpenLinksAndHelp)
{
    press("txtTitle", Qt::Key_F1);
    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_TRUE(desktop.opened[0].endsWith(QStringLiteral("/help/help1.html"))) << desktop.opened[0].toStdString();

    window.imgcurtab_MouseUp(5000);
    press("Label8", Qt::Key_Return);
    press("Label9", Qt::Key_Space);
    press("imgHelp", Qt::Key_Enter);
    ASSERT_EQ(desktop.opened.size(), 4);
    EXPECT_TRUE(desktop.opened[1].endsWith(QStringLiteral("/tessik/index.html")));
    EXPECT_EQ(desktop.opened[2], QStringLiteral("mailto:tessik@example.org?subject=Tessik2"));
    EXPECT_EQ(desktop.opened[3], desktop.opened[0]);
    EXPECT_TRUE(desktop.messages.empty());
}

TEST_F(KeyboardTest, EnterAndSpacePressAFocusedButton)
{
    press("cmdCd(0)", Qt::Key_Return);
    press("cmdCd(1)", Qt::Key_Space);
    press("cmdCd(0)", Qt::Key_Enter);
    ASSERT_EQ(desktop.fileRequests.size(), 3u);
    EXPECT_FALSE(desktop.fileRequests[0].save);
    EXPECT_TRUE(desktop.fileRequests[1].save);
    EXPECT_FALSE(desktop.fileRequests[2].save);

    // GO from the keyboard reports the missing picture as a click would.
    desktop.fileAnswers.clear();
    press("cmdGo", Qt::Key_Return);
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, QStringLiteral("No picture file selected."));
    // And by its mnemonic, from anywhere in the window.
    press("imgcurtab", Qt::Key_G, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([this] { return desktop.messages.size() == 2; }));
}

struct MnemonicCase
{
    const char *name;
    int tab;
    Qt::Key letter;
    const char *reaches;
};

class Mnemonics : public KeyboardTest, public ::testing::WithParamInterface<MnemonicCase>
{
};

TEST_P(Mnemonics, AltAndTheLetterReachTheControl)
{
    window.imgcurtab_MouseUp(GetParam().tab * 1227 + 100);
    find("imgcurtab")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), GetParam().letter, Qt::AltModifier);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(GetParam().reaches));
}

INSTANTIATE_TEST_SUITE_P(Table, Mnemonics,
                         ::testing::Values(MnemonicCase { "PictureFile", 0, Qt::Key_P, "cmdCd(0)" },
                                           MnemonicCase { "HtmlFile", 0, Qt::Key_H, "cmdCd(1)" },
                                           MnemonicCase { "PageTitle", 1, Qt::Key_T, "txtTitle" },
                                           MnemonicCase { "BgColor", 1, Qt::Key_C, "cmdCd(2)" },
                                           MnemonicCase { "FontFace", 2, Qt::Key_F, "cmdCd(3)" },
                                           MnemonicCase { "FontSize", 2, Qt::Key_Z, "cboFsize" },
                                           MnemonicCase { "Fill", 2, Qt::Key_L, "txtFill" },
                                           MnemonicCase { "HeadTags", 3, Qt::Key_H, "txtAdd(0)" },
                                           MnemonicCase { "AfterPicture", 3, Qt::Key_A, "txtAdd(2)" },
                                           MnemonicCase { "LaunchBrowser", 3, Qt::Key_B, "chkLbrowser" }),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(KeyboardTest, MnemonicOfACheckBoxTicksIt)
{
    window.imgcurtab_MouseUp(2500);
    find("imgcurtab")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::AltModifier);
    // A mnemonic clicks a button the way the keyboard does, after a moment's animation.
    EXPECT_TRUE(QTest::qWaitFor([this] { return find<QCheckBox>("chkBold")->isChecked(); }));
}

struct NameCase
{
    const char *object;
    int tab;
    const char *name;
    QAccessible::Role role;
};

class AccessibleNames : public KeyboardTest, public ::testing::WithParamInterface<NameCase>
{
};

TEST_P(AccessibleNames, EachControlHasItsNameAndRole)
{
    window.imgcurtab_MouseUp(GetParam().tab * 1227 + 100);
    QAccessibleInterface *node = accessible(find(GetParam().object));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->text(QAccessible::Name), QString::fromLatin1(GetParam().name));
    EXPECT_EQ(node->role(), GetParam().role);
}

INSTANTIATE_TEST_SUITE_P(Table, AccessibleNames,
                         ::testing::Values(NameCase { "txtPicfile", 0, "Picture File", QAccessible::EditableText },
                                           NameCase { "cmdCd(0)", 0, "Choose picture file", QAccessible::Button },
                                           NameCase { "txtScale", 0, "Scale in percent", QAccessible::EditableText },
                                           NameCase { "txtHtmlfile", 0, "Html File", QAccessible::EditableText },
                                           NameCase { "cmdCd(1)", 0, "Choose html file", QAccessible::Button },
                                           NameCase { "cmdReset", 0, "Reset", QAccessible::Button },
                                           NameCase { "txtTitle", 1, "Page Title", QAccessible::EditableText },
                                           NameCase { "txtBgimage", 1, "Background Image", QAccessible::EditableText },
                                           NameCase { "cmdCd(4)", 1, "Choose background image", QAccessible::Button },
                                           NameCase { "txtLink", 1, "Image Link", QAccessible::EditableText },
                                           NameCase { "txtBgcolor", 1, "Background Colour", QAccessible::EditableText },
                                           NameCase { "cmdCd(2)", 1, "Choose background colour", QAccessible::Button },
                                           NameCase { "chkCenter", 1, "Center Picture", QAccessible::CheckBox },
                                           NameCase { "txtFontface", 2, "Font Face", QAccessible::EditableText },
                                           NameCase { "cmdCd(3)", 2, "Choose font face", QAccessible::Button },
                                           NameCase { "cboFsize", 2, "Font Size", QAccessible::ComboBox },
                                           NameCase { "txtFill", 2, "Fill", QAccessible::EditableText },
                                           NameCase { "txtAscii", 2, "Ascii Picture File", QAccessible::EditableText },
                                           NameCase { "cmdCd(5)", 2, "Choose ascii picture file", QAccessible::Button },
                                           NameCase { "chkLarge", 2, "Large", QAccessible::CheckBox },
                                           NameCase { "txtAdd(1)", 3, "Before Picture", QAccessible::EditableText },
                                           NameCase { "Label8", 4, "Tessik Website", QAccessible::Link },
                                           NameCase { "Label9", 4, "E-mail Author", QAccessible::Link },
                                           NameCase { "imgHelp", 0, "Help", QAccessible::Button },
                                           NameCase { "chkLbrowser", 0, "Launch Browser", QAccessible::CheckBox },
                                           NameCase { "cmdGo", 0, "GO", QAccessible::Button },
                                           NameCase { "imgcurtab", 0, "Option tabs", QAccessible::PageTabList },
                                           NameCase { "Picture2", 0, "Progress", QAccessible::ProgressBar }),
                         [](const auto &row) {
                             std::string name = row.param.object;
                             std::erase_if(name, [](char c) { return c == '(' || c == ')'; });
                             return name;
                         });

// No control that takes the focus is left without a name, and no two share one.
TEST_F(KeyboardTest, EveryFocusableControlHasANameOfItsOwn)
{
    QStringList names;
    for (QWidget *widget : window.findChildren<QWidget *>()) {
        if (widget->focusPolicy() == Qt::NoFocus || widget->focusProxy() || widget->objectName().isEmpty()
            || widget->objectName().startsWith(QLatin1String("qt_")))
            continue;
        QAccessibleInterface *node = accessible(widget);
        ASSERT_NE(node, nullptr);
        const QString name = node->text(QAccessible::Name);
        EXPECT_FALSE(name.isEmpty()) << widget->objectName().toStdString();
        EXPECT_FALSE(name.contains(QLatin1Char('&'))) << name.toStdString();
        EXPECT_FALSE(names.contains(name)) << "two controls called " << name.toStdString();
        names << name;
    }
    EXPECT_GE(names.size(), 30);
}

TEST_F(KeyboardTest, TabStripIsAListOfFivePageTabsWithTheCurrentOneSelected)
{
    QAccessibleInterface *strip = accessible(find("imgcurtab"));
    ASSERT_NE(strip, nullptr);
    ASSERT_EQ(strip->childCount(), 5);
    const QStringList names = { "Files", "Web Page", "Font / Fill", "Extra Html", "About" };
    for (int current : { 0, 3 }) {
        window.imgcurtab_MouseUp(current * 1227 + 100);
        for (int tab = 0; tab < 5; ++tab) {
            QAccessibleInterface *page = strip->child(tab);
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(page->role(), QAccessible::PageTab);
            EXPECT_EQ(page->text(QAccessible::Name), names[tab]);
            EXPECT_EQ(page->state().selected, tab == current) << tab;
            EXPECT_TRUE(page->state().selectable);
            EXPECT_EQ(page->parent(), strip);
            EXPECT_EQ(strip->indexOfChild(page), tab);
            EXPECT_TRUE(strip->rect().contains(page->rect().center())) << tab;
        }
    }
    // The tab's press action selects it, as a screen reader's "activate" would.
    QAccessibleActionInterface *action = strip->child(2)->actionInterface();
    ASSERT_NE(action, nullptr);
    action->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(window.frontPanel(), 2);
    EXPECT_TRUE(strip->child(2)->state().selected);
}

TEST_F(KeyboardTest, LinksArePressedThroughTheirAction)
{
    window.imgcurtab_MouseUp(5000);
    QAccessibleInterface *link = accessible(find("Label9"));
    ASSERT_NE(link, nullptr);
    QAccessibleActionInterface *action = link->actionInterface();
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(action->actionNames().contains(QAccessibleActionInterface::pressAction()));
    action->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(desktop.opened, QStringList { QStringLiteral("mailto:tessik@example.org?subject=Tessik2") });
    EXPECT_TRUE(link->state().focusable);
}

TEST_F(KeyboardTest, ProgressBarReportsItsValueDuringARun)
{
    QAccessibleInterface *bar = accessible(find("Picture2"));
    ASSERT_NE(bar, nullptr);
    QAccessibleValueInterface *value = bar->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->currentValue().toInt(), 0);
    EXPECT_EQ(value->maximumValue().toInt(), 100);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    desktop.fileAnswers.push_back(test::largePicture());
    window.cmdCd_Click(0);
    desktop.fileAnswers.push_back(dir.filePath(QStringLiteral("p.htm")));
    window.cmdCd_Click(1);
    window.setEventSlice(0);
    std::vector<int> seen;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (window.running())
            seen.push_back(value->currentValue().toInt());
    });
    watcher.start(0);
    window.cmdGo_Click();
    watcher.stop();
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_GT(seen.back(), 90);
    EXPECT_TRUE(bar->text(QAccessible::Value).endsWith(QLatin1Char('%')));
    EXPECT_EQ(value->currentValue().toInt(), 0) << "back to the start after the run";
}

// A drop of picture files: the action the window takes is always a copy, so the file manager
// never deletes the file; several files are refused with a message.
class Drops : public KeyboardTest
{
protected:
    // Drops the files `paths`; the drop's action, or none when the enter was refused.
    std::optional<Qt::DropAction> drop(const QStringList &paths, Qt::DropActions possible, Qt::DropAction proposed)
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString &path : paths)
            urls << QUrl::fromLocalFile(path);
        data.setUrls(urls);
        return test::sendDrop(window, data, possible, proposed);
    }
};

TEST_F(Drops, AMoveOfferedIsTakenAsACopy)
{
    EXPECT_EQ(drop({ smallPicture() }, Qt::CopyAction | Qt::MoveAction, Qt::MoveAction), Qt::CopyAction);
    EXPECT_EQ(control<QLineEdit>(window, QStringLiteral("txtPicfile"))->text(), smallPicture());
}

TEST_F(Drops, OnlyAMoveOnOfferIsRefused)
{
    EXPECT_EQ(drop({ smallPicture() }, Qt::MoveAction, Qt::MoveAction), std::nullopt);
    EXPECT_TRUE(control<QLineEdit>(window, QStringLiteral("txtPicfile"))->text().isEmpty());
}

TEST_F(Drops, SeveralFilesGetTheOnePictureMessage)
{
    EXPECT_EQ(drop({ smallPicture(), test::largePicture() }, Qt::CopyAction | Qt::MoveAction, Qt::MoveAction),
              Qt::CopyAction);
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, window::onePictureAtATimeMessage(window::PictureOrigin::Drop));
    EXPECT_TRUE(control<QLineEdit>(window, QStringLiteral("txtPicfile"))->text().isEmpty());
}

// A large canvas is built while the window goes on: its events (a timer here) come through
// before the canvas is done, with the controls already inert and the busy cursor showing, and
// a close then stops the run without writing anything.
TEST_F(KeyboardTest, CanvasIsBuiltWhileTheWindowGoesOnAndACloseStopsIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString page = dir.filePath(QStringLiteral("big.htm"));
    test::writeFileContents(page, "old page");
    desktop.fileAnswers.push_back(test::largePicture());
    window.cmdCd_Click(0);
    desktop.fileAnswers.push_back(page);
    window.cmdCd_Click(1);
    // 4345 x 3526 pixels: a canvas of 61 MB.
    control<QLineEdit>(window, QStringLiteral("txtScale"))->setText(QStringLiteral("999"));

    bool sawCanvasPhase = false;
    bool inertAtOnce = false;
    bool busyAtOnce = false;
    int ticks = 0;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (!window.running() || ticks++ > 0)
            return;
        sawCanvasPhase = window.progress().position() < window::GoRun::CanvasTravel;
        inertAtOnce = !control<QWidget>(window, QStringLiteral("Picture1"))->isEnabled();
        busyAtOnce = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::BusyCursor;
        window.close();
    });
    watcher.start(0);
    window.cmdGo_Click();
    watcher.stop();

    EXPECT_TRUE(sawCanvasPhase) << "no event came through while the canvas was built";
    EXPECT_TRUE(inertAtOnce);
    EXPECT_TRUE(busyAtOnce);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(test::fileContents(page), QByteArray("old page"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("big.htm") });
    EXPECT_TRUE(desktop.messages.empty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
