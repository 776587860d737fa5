// SPDX-License-Identifier: MIT
// The window without a run: start state, tab strip, interlocks, enabling, fixed text tag,
// scale box, choosers, Reset, help and links, focus order.

#include "frmMain.h"
#include "orientedphotos.h"
#include "pageframe.h"
#include "pageoptions.h"
#include "runrequest.h"
#include "testsupport.h"
#include "windowtesting.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace tessik;
using test::control;
using test::smallPicture;

namespace {

class WindowTest : public ::testing::Test
{
protected:
    test::ScriptedDesktop desktop;
    window::frmMain window { desktop.services() };

    template<typename T = QWidget> T *find(const char *name) { return control<T>(window, QString::fromLatin1(name)); }
    QLineEdit *box(const char *name) { return find<QLineEdit>(name); }
    QCheckBox *check(const char *name) { return find<QCheckBox>(name); }

    void loadPicture(const QString &path)
    {
        desktop.fileAnswers.push_back(path);
        window.cmdCd_Click(0);
    }

    // A release of `button` over the tab strip at `twips` from its left edge.
    void releaseOverStrip(double twips, Qt::MouseButton button = Qt::LeftButton)
    {
        QWidget *strip = find("imgcurtab");
        const QPointF local(twips / 15.0, 10.0);
        QMouseEvent press(QEvent::MouseButtonPress, local, strip->mapToGlobal(local), button, button, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, local, strip->mapToGlobal(local), button, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(strip, &press);
        QApplication::sendEvent(strip, &release);
    }
};

TEST_F(WindowTest, StartsCentredWithTheStartValues)
{
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tessik"));
    EXPECT_EQ(window.size(), QSize(417, 207));
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    EXPECT_TRUE(window.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(std::abs(window.frameGeometry().center().x() - screen.center().x()), 1);
    EXPECT_LE(std::abs(window.frameGeometry().center().y() - screen.center().y()), 1);

    EXPECT_EQ(window.frontPanel(), 0);
    EXPECT_EQ(test::panelInFront(window), 0);
    EXPECT_EQ(window.stripPicture(), 1);
    EXPECT_EQ(window.helpPicture(), 100);
    EXPECT_EQ(box("txtFontface")->text(), QStringLiteral("Browser Default"));
    EXPECT_EQ(find<QComboBox>("cboFsize")->currentText(), QStringLiteral("1"));
    EXPECT_EQ(find<QComboBox>("cboFsize")->count(), 2);
    EXPECT_TRUE(find<QRadioButton>("optFixtag(0)")->isChecked());
    EXPECT_EQ(QString::fromStdString(window.pageOptions().fixTagOpen), QStringLiteral("<tt>"));
    EXPECT_EQ(QString::fromStdString(window.pageOptions().fixTagClose), QStringLiteral("</tt>"));
    EXPECT_FALSE(box("txtScale")->isEnabled());
    EXPECT_EQ(box("txtScale")->text(), QStringLiteral("100"));
    for (const char *name : { "txtBgimage", "cmdCd(4)", "txtAscii", "cmdCd(5)" })
        EXPECT_FALSE(find(name)->isEnabled()) << name;
    EXPECT_TRUE(box("txtLink")->isEnabled());
    for (const char *name : { "txtPicfile", "txtHtmlfile", "txtBgimage", "txtBgcolor", "txtFontface", "txtAscii" })
        EXPECT_TRUE(box(name)->isReadOnly()) << name;
    EXPECT_TRUE(find<QLabel>("lblHt")->text().isEmpty());
    EXPECT_TRUE(find<QLabel>("lblWt")->text().isEmpty());
    EXPECT_EQ(find("Label8")->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(window.asciiText().empty());

    const PageOptions options = window.pageOptions();
    EXPECT_EQ(HtmlTop(options),
              "<html><head><meta charset=\"utf-8\"><title>Untitled</title>"
              "<style>pre font{line-height:2ch}</style></head>"
              "<body bgcolor=\"#000000\"><basefont size=\"1\"><pre><tt><font size=\"1\">");
    EXPECT_EQ(HtmlBottom(options), "</font></font></tt></pre></body></html>");
}

struct BandCase
{
    const char *name;
    double twips;
    Qt::MouseButton button;
    int startTab; // the tab chosen before the release
    int expectedTab;
};

class TabBands : public WindowTest, public ::testing::WithParamInterface<BandCase>
{
};

TEST_P(TabBands, ReleaseSelectsTheBandUnderThePointer)
{
    const BandCase &c = GetParam();
    window.imgcurtab_MouseUp(c.startTab * 1227 + 100);
    releaseOverStrip(c.twips, c.button);
    EXPECT_EQ(window.frontPanel(), c.expectedTab);
    EXPECT_EQ(test::panelInFront(window), c.expectedTab);
    EXPECT_EQ(window.stripPicture(), c.expectedTab + 1);
    // Only the panel in front is shown; the others are hidden, not merely covered.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(find(qPrintable(QStringLiteral("pnlPanel(%1)").arg(i)))->isVisibleTo(&window), i == c.expectedTab);
}

INSTANTIATE_TEST_SUITE_P(Table, TabBands,
                         ::testing::Values(BandCase { "AtZeroNothing", 0, Qt::LeftButton, 4, 4 },
                                           BandCase { "FirstTwip", 1, Qt::LeftButton, 4, 0 },
                                           BandCase { "LastTwipOfFiles", 1227, Qt::LeftButton, 3, 0 },
                                           BandCase { "FirstTwipOfWebPage", 1228, Qt::LeftButton, 0, 1 },
                                           BandCase { "RightButton", 1228, Qt::RightButton, 0, 1 },
                                           BandCase { "FontFill", 2455, Qt::LeftButton, 0, 2 },
                                           BandCase { "ExtraHtml", 3682, Qt::LeftButton, 0, 3 },
                                           BandCase { "LastTwipOfExtraHtml", 4908, Qt::LeftButton, 0, 3 },
                                           BandCase { "About", 4909, Qt::LeftButton, 0, 4 },
                                           BandCase { "StripsRightEdge", 5834, Qt::MiddleButton, 0, 4 }),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(WindowTest, ResetButtonIsSeenOnlyWithFilesInFront)
{
    window.show();
    QWidget *reset = find("cmdReset");
    const QPoint centre = reset->mapTo(&window, reset->rect().center());
    for (int tab = 0; tab < 5; ++tab) {
        window.imgcurtab_MouseUp(tab * 1227 + 100);
        EXPECT_EQ(window.childAt(centre) == reset, tab == 0) << "tab " << tab;
    }
}

struct InterlockCase
{
    const char *name;
    const char *clicked;
    const char *partner;
};

class Interlocks : public WindowTest, public ::testing::WithParamInterface<InterlockCase>
{
};

TEST_P(Interlocks, AClickClearsThePartner)
{
    window.show();
    window.imgcurtab_MouseUp(2500);
    QCheckBox *clicked = check(GetParam().clicked);
    QCheckBox *partner = check(GetParam().partner);

    partner->setChecked(true);
    QTest::mouseClick(clicked, Qt::LeftButton);
    EXPECT_TRUE(clicked->isChecked());
    EXPECT_FALSE(partner->isChecked());
    QTest::mouseClick(clicked, Qt::LeftButton);
    EXPECT_FALSE(clicked->isChecked());
    EXPECT_FALSE(partner->isChecked());

    // Unchecking the box clears the partner as well.
    clicked->setChecked(true);
    partner->setChecked(true);
    QTest::mouseClick(clicked, Qt::LeftButton);
    EXPECT_FALSE(clicked->isChecked());
    EXPECT_FALSE(partner->isChecked());

    // The right button does not toggle the box but still clears the partner.
    partner->setChecked(true);
    QTest::mouseClick(clicked, Qt::RightButton);
    EXPECT_FALSE(clicked->isChecked());
    EXPECT_FALSE(partner->isChecked());

    // From the keyboard too.
    partner->setChecked(true);
    clicked->setFocus();
    QTest::keyClick(clicked, Qt::Key_Space);
    EXPECT_TRUE(clicked->isChecked());
    EXPECT_FALSE(partner->isChecked());
}

INSTANTIATE_TEST_SUITE_P(Table, Interlocks,
                         ::testing::Values(InterlockCase { "Small", "chkSmall", "chkLarge" },
                                           InterlockCase { "Large", "chkLarge", "chkSmall" },
                                           InterlockCase { "Sub", "chkSub", "chkSup" },
                                           InterlockCase { "Sup", "chkSup", "chkSub" }),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(WindowTest, StyleBoxesOutsideThePairsAreLeftAlone)
{
    window.show();
    window.imgcurtab_MouseUp(2500);
    check("chkSub")->setChecked(true);
    check("chkBold")->setChecked(true);
    QTest::mouseClick(check("chkSmall"), Qt::LeftButton);
    EXPECT_TRUE(check("chkSmall")->isChecked());
    EXPECT_FALSE(check("chkLarge")->isChecked());
    EXPECT_TRUE(check("chkSub")->isChecked());
    EXPECT_TRUE(check("chkBold")->isChecked());
}

TEST_F(WindowTest, CheckBoxesEnableTheirFieldsAndKeepTheTexts)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ascii = dir.filePath(QStringLiteral("art.txt"));
    test::writeFileContents(ascii, "AB\r\nCD\n");

    struct Row
    {
        const char *box, *field, *button;
        int chooser;
        QString path;
    };
    for (const Row &row : { Row { "chkBgimage", "txtBgimage", "cmdCd(4)", 4, dir.filePath(QStringLiteral("bg.gif")) },
                            Row { "chkAscii", "txtAscii", "cmdCd(5)", 5, ascii } }) {
        SCOPED_TRACE(row.box);
        check(row.box)->setChecked(true);
        EXPECT_TRUE(find(row.field)->isEnabled());
        EXPECT_TRUE(find(row.button)->isEnabled());
        desktop.fileAnswers.push_back(row.path);
        find<QPushButton>(row.button)->click();
        EXPECT_EQ(box(row.field)->text(), row.path);
        check(row.box)->setChecked(false);
        EXPECT_FALSE(find(row.field)->isEnabled());
        EXPECT_FALSE(find(row.button)->isEnabled());
        EXPECT_EQ(box(row.field)->text(), row.path);
        // The greyed state changes nothing.
        check(row.box)->setTristate(true);
        check(row.box)->setCheckState(Qt::PartiallyChecked);
        EXPECT_FALSE(find(row.field)->isEnabled());
    }
    EXPECT_EQ(window.asciiText(), "ABCD");
    EXPECT_TRUE(desktop.messages.empty());
}

TEST_F(WindowTest, AsciiModeNeedsTheTickAndAFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ascii = dir.filePath(QStringLiteral("art.txt"));
    test::writeFileContents(ascii, "AB");

    check("chkAscii")->setChecked(true);
    EXPECT_FALSE(window.pageOptions().asciiMode) << "ticked, no file: the fill";
    desktop.fileAnswers.push_back(ascii);
    window.cmdCd_Click(5);
    ASSERT_EQ(box("txtAscii")->text(), ascii);
    EXPECT_TRUE(window.pageOptions().asciiMode);
    check("chkAscii")->setChecked(false);
    EXPECT_FALSE(window.pageOptions().asciiMode) << "a file, not ticked: the fill";
    EXPECT_TRUE(desktop.messages.empty());
}

TEST_F(WindowTest, FixedTagGoesIntoTheHeadAndTail)
{
    const std::array<const char *, 4> tags = { "tt", "kbd", "samp", "code" };
    for (int i : { 2, 1, 3, 0 }) {
        find<QRadioButton>(qPrintable(QStringLiteral("optFixtag(%1)").arg(i)))->click();
        const PageOptions options = window.pageOptions();
        const std::string tag = tags[static_cast<size_t>(i)];
        EXPECT_TRUE(HtmlTop(options).ends_with("<pre><" + tag + "><font size=\"1\">")) << HtmlTop(options);
        EXPECT_TRUE(HtmlBottom(options).starts_with("</font></font></" + tag + "></pre>")) << HtmlBottom(options);
    }
}

TEST_F(WindowTest, ScaleBoxTakesDigitsOnlyAndRescalesFromTheNaturalSize)
{
    window.show();
    QLineEdit *scale = box("txtScale");
    loadPicture(smallPicture());
    EXPECT_TRUE(scale->isEnabled());
    EXPECT_EQ(box("txtPicfile")->text(), smallPicture());
    EXPECT_EQ(find<QLabel>("lblHt")->text(), QStringLiteral("64"));
    EXPECT_EQ(find<QLabel>("lblWt")->text(), QStringLiteral("127"));

    struct Step
    {
        QString text;
        QSize expected;
    };
    for (const Step &step : { Step { QStringLiteral("50"), { 63, 32 } }, Step { QStringLiteral("33"), { 41, 21 } },
                              Step { QStringLiteral("250"), { 317, 160 } }, Step { QString(), { 127, 64 } },
                              Step { QStringLiteral("0"), { 127, 64 } }, Step { QStringLiteral("1"), { 1, 0 } } }) {
        scale->setText(step.text);
        EXPECT_EQ(window.workingPicture().size(), step.expected) << step.text.toStdString();
        EXPECT_EQ(find<QLabel>("lblWt")->text(), QString::number(step.expected.width()));
        EXPECT_EQ(find<QLabel>("lblHt")->text(), QString::number(step.expected.height()));
    }

    scale->clear();
    scale->setFocus();
    QTest::keyClicks(scale, QStringLiteral("4x\r5-67"));
    EXPECT_EQ(scale->text(), QStringLiteral("456"));
    scale->clear();
    QGuiApplication::clipboard()->setText(QStringLiteral("1a2 b3"));
    scale->paste();
    EXPECT_EQ(scale->text(), QStringLiteral("123"));
    EXPECT_EQ(window.workingPicture().percent(), 123);

    // The largest read-outs a picture can have: five digits, fully shown.
    scale->setText(QStringLiteral("999"));
    for (const char *readOut : { "lblHt", "lblWt" }) {
        const QLabel *label = find<QLabel>(readOut);
        EXPECT_LE(label->fontMetrics().horizontalAdvance(QStringLiteral("88888")), label->contentsRect().width())
            << readOut;
    }

    // A second picture starts at its natural size.
    scale->setText(QStringLiteral("100"));
    loadPicture(test::madeSquareBitmap());
    EXPECT_EQ(window.workingPicture().size(), QSize(128, 128));
    EXPECT_EQ(find<QLabel>("lblWt")->text(), QStringLiteral("128"));
}

// A photo tagged "turned 90 degrees" is shown the right way up: H and W, and the picture the
// canvas is made from, are the turned picture's.
TEST_F(WindowTest, APhotoTaggedSidewaysIsShownTheRightWayUp)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString photo = dir.filePath(QStringLiteral("sideways.jpg"));
    test::writeFileContents(photo, test::jpegWithOrientation(test::quarteredPicture(64, 32), 6));
    loadPicture(photo);
    EXPECT_TRUE(desktop.messages.empty());
    EXPECT_EQ(window.workingPicture().naturalSize(), QSize(32, 64));
    EXPECT_EQ(find<QLabel>("lblHt")->text(), QStringLiteral("64"));
    EXPECT_EQ(find<QLabel>("lblWt")->text(), QStringLiteral("32"));
    const inputs::CanvasResult canvas = window.workingPicture().canvas();
    ASSERT_TRUE(canvas.ok()) << canvas.errorMessage().toStdString();
    // The stored picture's bottom left quarter is now at the top left (colour values are red
    // in the low byte).
    const QColor topLeft = test::cornerColour(test::BottomLeft);
    const uint32_t pixel = canvas.value().canvas.pixel(2, 2);
    EXPECT_LT(std::abs(int(pixel & 0xFF) - topLeft.red()), 24);
    EXPECT_LT(std::abs(int(pixel >> 16 & 0xFF) - topLeft.blue()), 24);
}

TEST_F(WindowTest, UndecodablePictureIsReportedAndChangesNothing)
{
    loadPicture(smallPicture());
    box("txtScale")->setText(QStringLiteral("50"));
    const QString bad = test::madeBadBitmap();
    loadPicture(bad);
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].title, QStringLiteral("Tessik - Error"));
    EXPECT_TRUE(desktop.messages[0].text.contains(QStringLiteral("badbitcount.bmp")))
        << desktop.messages[0].text.toStdString();
    EXPECT_EQ(box("txtPicfile")->text(), smallPicture());
    EXPECT_EQ(box("txtScale")->text(), QStringLiteral("50"));
    EXPECT_EQ(window.workingPicture().size(), QSize(63, 32));
}

TEST_F(WindowTest, DroppedPictureIsLoadedLikeAChosenOne)
{
    auto *data = new QMimeData;
    data->setUrls({ QUrl::fromLocalFile(smallPicture()) });
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
    EXPECT_EQ(box("txtPicfile")->text(), smallPicture());
    EXPECT_EQ(find<QLabel>("lblWt")->text(), QStringLiteral("127"));
    EXPECT_TRUE(box("txtScale")->isEnabled());
    delete data;
}

// Five digits each ("H:11988 W:15984") fit their read-outs, each just after its caption with
// the same room, and the height's figure ends before the width's caption begins.
TEST_F(WindowTest, ReadOutsHoldFiveDigitsSpacedAlike)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString picture = dir.filePath(QStringLiteral("large.bmp"));
    QImage image(1600, 1200, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(picture, "BMP"));
    window.show();
    loadPicture(picture);
    box("txtScale")->setText(QStringLiteral("999"));
    auto *height = find<QLabel>("lblHt");
    auto *width = find<QLabel>("lblWt");
    ASSERT_EQ(height->text(), QStringLiteral("11988"));
    ASSERT_EQ(width->text(), QStringLiteral("15984"));

    const QWidget *heightCaption = find("lblLabel(1)");
    const QWidget *widthCaption = find("lblLabel(2)");
    EXPECT_EQ(height->x() - heightCaption->geometry().right(), width->x() - widthCaption->geometry().right());
    for (const QLabel *readOut : { height, width }) {
        EXPECT_TRUE(readOut->alignment() & Qt::AlignLeft) << readOut->objectName().toStdString();
        EXPECT_LE(readOut->fontMetrics().horizontalAdvance(readOut->text()), readOut->width())
            << readOut->objectName().toStdString();
    }
    const int heightEnds = height->x() + height->fontMetrics().horizontalAdvance(height->text());
    EXPECT_LT(heightEnds, widthCaption->x()) << "the height's figure runs into the width's caption";
    EXPECT_LE(width->geometry().right(), width->parentWidget()->width());
}

TEST_F(WindowTest, ChosenFaceIsWrittenByItsPlainFamilyName)
{
    desktop.faceAnswers.push_back(QStringLiteral("Nimbus Mono PS [urw]"));
    window.cmdCd_Click(3);
    EXPECT_EQ(box("txtFontface")->text(), QStringLiteral("Nimbus Mono PS"));
    EXPECT_NE(HtmlTop(window.pageOptions()).find("<font face=\"Nimbus Mono PS\" size=\"1\">"), std::string::npos);
}

TEST_F(WindowTest, ChoosersFillTheirBoxes)
{
    desktop.colorAnswers.push_back(0x0080FFu); // red 255, green 128, blue 0
    window.cmdCd_Click(2);
    EXPECT_EQ(box("txtBgcolor")->text(), QStringLiteral("FF8000"));
    EXPECT_EQ(find("picBgcolor")->palette().color(QPalette::Window), QColor(255, 128, 0));
    // The colour chooser starts at black every time; cancelling keeps the colour.
    window.cmdCd_Click(2);
    EXPECT_EQ(desktop.colorRequests, (std::vector<uint32_t> { 0, 0 }));
    EXPECT_EQ(box("txtBgcolor")->text(), QStringLiteral("FF8000"));

    desktop.faceAnswers.push_back(QStringLiteral("DejaVu Sans Mono"));
    window.cmdCd_Click(3);
    EXPECT_EQ(box("txtFontface")->text(), QStringLiteral("DejaVu Sans Mono"));
    window.cmdCd_Click(3);
    EXPECT_EQ(box("txtFontface")->text(), QStringLiteral("Browser Default"));

    desktop.fileAnswers.push_back(QStringLiteral("/tmp/out/page.htm"));
    window.cmdCd_Click(1);
    EXPECT_EQ(box("txtHtmlfile")->text(), QStringLiteral("/tmp/out/page.htm"));
    window.cmdCd_Click(1);
    EXPECT_EQ(box("txtHtmlfile")->text(), QStringLiteral("/tmp/out/page.htm"));
    ASSERT_EQ(desktop.fileRequests.size(), 2u);
    EXPECT_TRUE(desktop.fileRequests[0].save);
    EXPECT_EQ(desktop.fileRequests[0].title, QStringLiteral("Tessik - Save Html"));
    EXPECT_EQ(desktop.fileRequests[0].defaultSuffix, QStringLiteral("htm"));
    // The chooser starts with the page chosen before.
    EXPECT_EQ(desktop.fileRequests[1].suggested, QStringLiteral("/tmp/out/page.htm"));
}

TEST_F(WindowTest, HtmlChooserSuggestsThePicturesName)
{
    window.cmdCd_Click(1);
    desktop.fileAnswers.push_back(test::smallPicture());
    window.cmdCd_Click(0);
    window.cmdCd_Click(1);
    ASSERT_EQ(desktop.fileRequests.size(), 3u);
    EXPECT_TRUE(desktop.fileRequests[0].suggested.isEmpty()) << "no picture, no name";
    EXPECT_EQ(desktop.fileRequests[2].suggested, QStringLiteral("small.htm")); // for small.bmp
}

TEST_F(WindowTest, UnreadableAsciiFileIsReportedAndTheOldTextStays)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString good = dir.filePath(QStringLiteral("good.txt"));
    test::writeFileContents(good, "XY\n");
    check("chkAscii")->setChecked(true);
    desktop.fileAnswers.push_back(good);
    window.cmdCd_Click(5);
    const QString missing = dir.filePath(QStringLiteral("gone.txt"));
    desktop.fileAnswers.push_back(missing);
    window.cmdCd_Click(5);
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].title, QStringLiteral("Tessik - Error"));
    EXPECT_TRUE(desktop.messages[0].text.contains(QStringLiteral("gone.txt")))
        << desktop.messages[0].text.toStdString();
    EXPECT_EQ(box("txtAscii")->text(), good);
    EXPECT_EQ(window.asciiText(), "XY");
}

TEST_F(WindowTest, ResetReturnsEveryOptionAndDropsThePicture)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ascii = dir.filePath(QStringLiteral("a.txt"));
    test::writeFileContents(ascii, "Q");
    const PageOptions start = window.pageOptions();

    loadPicture(smallPicture());
    box("txtScale")->setText(QStringLiteral("50"));
    desktop.fileAnswers.push_back(dir.filePath(QStringLiteral("p.htm")));
    window.cmdCd_Click(1);
    box("txtTitle")->setText(QStringLiteral("T"));
    check("chkBgimage")->setChecked(true);
    desktop.fileAnswers.push_back(dir.filePath(QStringLiteral("bg.gif")));
    window.cmdCd_Click(4);
    check("chkLink")->setChecked(true);
    box("txtLink")->setText(QStringLiteral("http://x"));
    desktop.colorAnswers.push_back(0x123456u);
    window.cmdCd_Click(2);
    check("chkCenter")->setChecked(true);
    find<QRadioButton>("optFixtag(3)")->click();
    desktop.faceAnswers.push_back(QStringLiteral("Mono"));
    window.cmdCd_Click(3);
    find<QComboBox>("cboFsize")->setCurrentIndex(1);
    box("txtFill")->setText(QStringLiteral("#"));
    check("chkAscii")->setChecked(true);
    desktop.fileAnswers.push_back(ascii);
    window.cmdCd_Click(5);
    for (const char *name :
         { "chkBold", "chkItalic", "chkUnder", "chkStrike", "chkSmall", "chkLarge", "chkSub", "chkSup", "chkLbrowser" })
        check(name)->setChecked(true);
    for (int i = 0; i < 3; ++i)
        find<QPlainTextEdit>(qPrintable(QStringLiteral("txtAdd(%1)").arg(i)))->setPlainText(QStringLiteral("<x>"));
    ASSERT_EQ(window.asciiText(), "Q");
    ASSERT_TRUE(desktop.messages.empty());

    find<QPushButton>("cmdReset")->click();

    const PageOptions reset = window.pageOptions();
    EXPECT_EQ(HtmlTop(reset), HtmlTop(start));
    EXPECT_EQ(HtmlBottom(reset), HtmlBottom(start));
    EXPECT_EQ(reset.backgroundImage, "");
    EXPECT_EQ(reset.fill, "XX");
    EXPECT_FALSE(reset.asciiMode);
    const window::RunRequest request = window.runRequest();
    EXPECT_EQ(request.pictureFile, QString());
    EXPECT_EQ(request.htmlFile, QString());
    EXPECT_EQ(request.scale, 100);
    EXPECT_EQ(box("txtScale")->text(), QStringLiteral("100"));
    EXPECT_EQ(request.asciiFile, QString());
    EXPECT_FALSE(request.useAscii);
    EXPECT_FALSE(request.launchBrowser);
    EXPECT_EQ(QString::fromStdString(window.pageOptions().fixTagOpen), QStringLiteral("<tt>"));
    EXPECT_EQ(find("picBgcolor")->palette().color(QPalette::Window), QColor(Qt::black));
    EXPECT_FALSE(box("txtScale")->isEnabled());
    EXPECT_TRUE(box("txtLink")->isEnabled());
    for (const char *name : { "txtBgimage", "cmdCd(4)", "txtAscii", "cmdCd(5)" })
        EXPECT_FALSE(find(name)->isEnabled()) << name;
    EXPECT_TRUE(find<QLabel>("lblHt")->text().isEmpty());
    EXPECT_TRUE(find<QLabel>("lblWt")->text().isEmpty());
    EXPECT_FALSE(window.workingPicture().isLoaded());
    EXPECT_TRUE(window.asciiText().empty());
    EXPECT_EQ(window.frontPanel(), 0);
    EXPECT_EQ(window.stripPicture(), 1);

    // The next GO asks for the picture first.
    window.cmdGo_Click();
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, QStringLiteral("No picture file selected."));
}

TEST_F(WindowTest, ResetOnAFreshWindowChangesNothing)
{
    const PageOptions before = window.pageOptions();
    find<QPushButton>("cmdReset")->click();
    const PageOptions after = window.pageOptions();
    EXPECT_EQ(HtmlTop(after), HtmlTop(before));
    EXPECT_EQ(HtmlBottom(after), HtmlBottom(before));
    EXPECT_EQ(after.fill, before.fill);
    EXPECT_EQ(window.runRequest().scale, 100);
    EXPECT_EQ(after.linkAddress, before.linkAddress);
}

TEST_F(WindowTest, HelpOpensOnReleaseAndLinksOpenTheirAddresses)
{
    window.show();
    QWidget *help = find("imgHelp");
    QTest::mousePress(help, Qt::LeftButton);
    EXPECT_EQ(window.helpPicture(), 101);
    EXPECT_TRUE(desktop.opened.isEmpty());
    QTest::mouseRelease(help, Qt::LeftButton);
    EXPECT_EQ(window.helpPicture(), 100);
    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_EQ(desktop.opened[0], QCoreApplication::applicationDirPath() + QStringLiteral("/help/help1.html"));

    window.imgcurtab_MouseUp(5000);
    QTest::mouseClick(find("Label8"), Qt::LeftButton);
    QTest::mouseClick(find("Label9"), Qt::LeftButton);
    ASSERT_EQ(desktop.opened.size(), 3);
    EXPECT_TRUE(desktop.opened[1].startsWith(QStringLiteral("http://"))) << desktop.opened[1].toStdString();
    EXPECT_TRUE(desktop.opened[1].endsWith(QStringLiteral("/tessik/index.html"))) << desktop.opened[1].toStdString();
    EXPECT_EQ(desktop.opened[2], QStringLiteral("mailto:tessik@example.org?subject=Tessik2"));
}

TEST_F(WindowTest, HelpPageIsBesideTheProgram)
{
    const QString page = QCoreApplication::applicationDirPath() + QStringLiteral("/help/help1.html");
    const QByteArray html = test::fileContents(page);
    EXPECT_TRUE(html.contains("tessik-cli")) << page.toStdString();
    EXPECT_TRUE(html.contains("Launch Browser"));
}

// The controls Tab visits, from the tab strip until it comes back there.
QStringList tabCycle(QWidget &window)
{
    QWidget *first = control<QWidget>(window, QStringLiteral("imgcurtab"));
    first->setFocus();
    QStringList visited;
    for (int i = 0; i < 60; ++i) {
        QWidget *focused = QApplication::focusWidget();
        if (!focused || (i > 0 && focused == first))
            break;
        visited << focused->objectName();
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    return visited;
}

// Tab runs through the strip, the front panel's controls, Launch Browser, GO and help, and
// never into a panel behind.
TEST_F(WindowTest, FocusOrderRunsThroughTheFrontPanelOnly)
{
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    const QStringList tail = { "chkLbrowser", "cmdGo", "imgHelp" };
    const auto cycle = [&](const QStringList &panel) { return QStringList { "imgcurtab" } + panel + tail; };
    // At start the scale box and both fields' buttons are disabled and skipped.
    EXPECT_EQ(tabCycle(window), cycle({ "cmdCd(0)", "cmdCd(1)", "cmdPreview" }));
    loadPicture(smallPicture());
    check("chkBgimage")->setChecked(true);
    check("chkAscii")->setChecked(true);

    const std::array<QStringList, 5> panels = { {
        { "cmdCd(0)", "txtScale", "cmdCd(1)", "cmdPreview" },
        { "txtTitle", "chkBgimage", "cmdCd(4)", "chkLink", "txtLink", "cmdCd(2)", "chkCenter" },
        { "cmdCd(3)", "cboFsize", "optFixtag(0)", "txtFill", "chkAscii", "cmdCd(5)", "chkBold", "chkItalic", "chkUnder",
          "chkStrike", "chkSmall", "chkLarge", "chkSub", "chkSup" },
        { "txtAdd(0)", "txtAdd(1)", "txtAdd(2)" },
        { "Label8", "Label9" },
    } };
    for (int tab = 0; tab < 5; ++tab) {
        window.imgcurtab_MouseUp(tab * 1227 + 100);
        EXPECT_EQ(tabCycle(window), cycle(panels[static_cast<size_t>(tab)])) << "tab " << tab;
    }
}

} // namespace
