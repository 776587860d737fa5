// SPDX-License-Identifier: MIT
// Pictures from the clipboard and from drops: through the real clipboard (offscreen), with
// Ctrl+V wherever the focus is and the picture box's Paste Picture, and with drops built from
// mime data as a file manager or a web browser sends them.

#include "frmMain.h"
#include "pastedpicture.h"
#include "picturedecoder.h"
#include "testsupport.h"
#include "windowtesting.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <functional>
#include <memory>
#include <ostream>

using namespace tessik;
using tessik::test::encoded;
using test::control;
using test::smallPicture;

namespace {

// 23 x 17 pixels of many colours, with runs of one colour along the rows.
QImage madePicture()
{
    QImage image(23, 17, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x / 3) * 40, y * 15, (x * y) % 256));
    }
    return image;
}

// The clipboard takes `fill`'s mime data (and owns it).
void putOnClipboard(const std::function<void(QMimeData &)> &fill)
{
    auto *data = new QMimeData;
    fill(*data);
    QGuiApplication::clipboard()->setMimeData(data);
}

// Public, for the tables of ways to paste.
class PasteTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The offscreen platform keeps the clipboard in the program; without one there is
        // nothing to test through.
        QClipboard *clipboard = QGuiApplication::clipboard();
        clipboard->setImage(madePicture());
        if (clipboard->image().size() != madePicture().size())
            GTEST_SKIP() << "this platform's clipboard does not keep a picture";
        clipboard->clear();
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    void TearDown() override { QGuiApplication::clipboard()->clear(); }

    template<typename T = QWidget> T *find(const char *name) { return control<T>(window, QString::fromLatin1(name)); }
    QLineEdit *box(const char *name) { return find<QLineEdit>(name); }
    QString picturePath(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

    // Ctrl+V with the focus on `name`.
    void pasteKeyOn(const char *name)
    {
        find(name)->setFocus(Qt::OtherFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), find(name));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    }

    // The picture box's context menu, as a right click opens it.
    QMenu *pictureBoxMenu()
    {
        QLineEdit *picfile = box("txtPicfile");
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), picfile->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(picfile, &event);
        const QList<QMenu *> menus = picfile->findChildren<QMenu *>();
        return menus.isEmpty() ? nullptr : menus.constLast();
    }

    // Paste Picture chosen in the picture box's menu (which closes, then runs the entry).
    void pasteFromMenu()
    {
        QMenu *menu = pictureBoxMenu();
        ASSERT_NE(menu, nullptr);
        auto *entry = menu->findChild<QAction *>(QStringLiteral("actPastePicture"));
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(entry->isEnabled());
        menu->close();
        entry->trigger();
    }

    // GO onto `name` in the temporary folder; the page's bytes.
    QByteArray go(const char *name)
    {
        desktop.fileAnswers.push_back(dir.filePath(QString::fromLatin1(name)));
        window.cmdCd_Click(1);
        window.cmdGo_Click();
        return test::fileContents(dir.filePath(QString::fromLatin1(name)));
    }

    QStringList messageTexts() const
    {
        QStringList texts;
        for (const test::Message &message : desktop.messages)
            texts << message.text;
        return texts;
    }

    QTemporaryDir dir;
    test::ScriptedDesktop desktop;
    window::frmMain window { desktop.services() };
};

// The three ways to paste, each with the two ways a picture comes as pixels.
struct PasteCase
{
    const char *name;
    std::function<void(PasteTest &)> paste;
    bool pngBytes; // image/png bytes rather than the toolkit's picture
};

// Test names show a case by its name.
void PrintTo(const PasteCase &row, std::ostream *out)
{
    *out << row.name;
}

class PastedPixels : public PasteTest, public ::testing::WithParamInterface<PasteCase>
{
};

// The same pixels pasted and loaded from a bitmap write the same page, at the natural size and
// enlarged; the pasted picture counts as chosen, so GO reports nothing missing.
TEST_P(PastedPixels, WriteTheSamePageAsTheSamePixelsFromABitmap)
{
    const QImage picture = madePicture();
    test::writeFileContents(picturePath("same.bmp"), encoded(picture, "bmp"));
    desktop.fileAnswers.push_back(picturePath("same.bmp"));
    window.cmdCd_Click(0);
    box("txtScale")->setText(QStringLiteral("300"));
    const QByteArray fromFile = go("file.htm");
    ASSERT_TRUE(desktop.messages.empty()) << messageTexts().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(fromFile.startsWith("<html>"));

    window.cmdReset_Click();
    putOnClipboard([&](QMimeData &data) {
        if (GetParam().pngBytes)
            data.setData(QStringLiteral("image/png"), encoded(picture, "png"));
        else
            data.setImageData(picture);
    });
    GetParam().paste(*this);
    ASSERT_TRUE(desktop.messages.empty()) << messageTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(box("txtPicfile")->text(), QStringLiteral("Clipboard picture"));
    EXPECT_TRUE(box("txtScale")->isEnabled());
    EXPECT_EQ(box("txtScale")->text(), QStringLiteral("100"));
    EXPECT_EQ(find<QLabel>("lblWt")->text(), QStringLiteral("23"));
    EXPECT_EQ(find<QLabel>("lblHt")->text(), QStringLiteral("17"));
    box("txtScale")->setText(QStringLiteral("300"));
    EXPECT_EQ(find<QLabel>("lblWt")->text(), QStringLiteral("69"));
    const QByteArray pasted = go("pasted.htm");
    EXPECT_TRUE(desktop.messages.empty()) << messageTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_PAGE_EQ(fromFile.toStdString(), pasted.toStdString());
}

const PasteCase pasteCases[] = {
    { "CtrlVOnTheTabStrip", [](PasteTest &t) { t.pasteKeyOn("imgcurtab"); }, false },
    { "CtrlVOnTheTabStripPng", [](PasteTest &t) { t.pasteKeyOn("imgcurtab"); }, true },
    { "CtrlVInTheReadOnlyPictureBox", [](PasteTest &t) { t.pasteKeyOn("txtPicfile"); }, false },
    { "CtrlVInATextBoxWithNoTextToPaste",
      [](PasteTest &t) {
          t.window.imgcurtab_MouseUp(1 * 1227 + 100);
          t.pasteKeyOn("txtTitle");
          EXPECT_EQ(t.box("txtTitle")->text(), QStringLiteral("Untitled"));
      },
      true },
    { "PastePictureInTheMenu", [](PasteTest &t) { t.pasteFromMenu(); }, false },
    { "PastePictureInTheMenuPng", [](PasteTest &t) { t.pasteFromMenu(); }, true },
};

INSTANTIATE_TEST_SUITE_P(Ways, PastedPixels, ::testing::ValuesIn(pasteCases),
                         [](const ::testing::TestParamInfo<PasteCase> &row) { return std::string(row.param.name); });

TEST_F(PasteTest, PictureBoxMenuKeepsItsOwnEntriesAndAddsPastePicture)
{
    box("txtPicfile")->setFocus();
    QMenu *menu = pictureBoxMenu();
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts << action->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("&Paste Picture\t")
                               + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText)))
        << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts.constFirst().startsWith(QStringLiteral("&Copy"))) << texts.join(QLatin1Char('|')).toStdString();
    // A read-only box offers no text paste of its own: Paste Picture is the only paste.
    EXPECT_EQ(texts.filter(QStringLiteral("Paste")).size(), 1) << texts.join(QLatin1Char('|')).toStdString();
    menu->close();
}

// What names a file on the clipboard: each loads the file as the "..." button does.
struct FileCase
{
    const char *name;
    std::function<void(QMimeData &, const QString &path)> fill;
};

// Test names show a case by its name.
void PrintTo(const FileCase &row, std::ostream *out)
{
    *out << row.name;
}

class PastedFiles : public PasteTest, public ::testing::WithParamInterface<FileCase>
{
};

TEST_P(PastedFiles, LoadTheFileAsIfChosen)
{
    putOnClipboard([](QMimeData &data) { GetParam().fill(data, smallPicture()); });
    pasteKeyOn("cmdGo");
    EXPECT_TRUE(desktop.messages.empty()) << messageTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(box("txtPicfile")->text(), smallPicture());
    EXPECT_EQ(window.workingPicture().path(), smallPicture());
    EXPECT_EQ(find<QLabel>("lblWt")->text(), QStringLiteral("127"));
    EXPECT_EQ(find<QLabel>("lblHt")->text(), QStringLiteral("64"));
}

const FileCase fileCases[] = {
    { "PlainPath", [](QMimeData &d, const QString &p) { d.setText(p); } },
    { "PathWithSpaceAndNewLine", [](QMimeData &d, const QString &p) { d.setText(QStringLiteral("  ") + p + "\n"); } },
    { "FileUrlAsText", [](QMimeData &d, const QString &p) { d.setText(QUrl::fromLocalFile(p).toString()); } },
    { "UriList", [](QMimeData &d, const QString &p) { d.setUrls({ QUrl::fromLocalFile(p) }); } },
    { "UriListWithItsPathAsText",
      [](QMimeData &d, const QString &p) {
          d.setUrls({ QUrl::fromLocalFile(p) });
          d.setText(p);
      } },
    { "CopiedFilesList",
      [](QMimeData &d, const QString &p) {
          d.setData(QStringLiteral("x-special/gnome-copied-files"), "copy\n" + QUrl::fromLocalFile(p).toEncoded());
      } },
    // A file is preferred to the pixels that come with it.
    { "FileUrlWithPixels",
      [](QMimeData &d, const QString &p) {
          d.setUrls({ QUrl::fromLocalFile(p) });
          d.setImageData(madePicture());
      } },
};

INSTANTIATE_TEST_SUITE_P(Kinds, PastedFiles, ::testing::ValuesIn(fileCases),
                         [](const ::testing::TestParamInfo<FileCase> &row) { return std::string(row.param.name); });

// A clipboard that holds nothing usable says why, and the picture loaded before stays.
struct UnusableCase
{
    const char *name;
    std::function<void(QMimeData &, const QString &folder)> fill;
    std::function<QString(const QString &folder)> message;
};

// Test names show a case by its name.
void PrintTo(const UnusableCase &row, std::ostream *out)
{
    *out << row.name;
}

class UnusableClipboard : public PasteTest, public ::testing::WithParamInterface<UnusableCase>
{
};

TEST_P(UnusableClipboard, SaysWhyAndKeepsThePicture)
{
    desktop.fileAnswers.push_back(smallPicture());
    window.cmdCd_Click(0);
    box("txtScale")->setText(QStringLiteral("50"));
    putOnClipboard([this](QMimeData &data) { GetParam().fill(data, dir.path()); });
    pasteKeyOn("imgcurtab");
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].title, QStringLiteral("Tessik - Error"));
    EXPECT_EQ(desktop.messages[0].text, GetParam().message(dir.path()));
    EXPECT_EQ(box("txtPicfile")->text(), smallPicture());
    EXPECT_EQ(window.workingPicture().size(), QSize(63, 32));
}

const UnusableCase unusableCases[] = {
    { "Empty", [](QMimeData &, const QString &) {}, [](const QString &) { return window::nothingToPasteMessage(); } },
    { "JustText", [](QMimeData &d, const QString &) { d.setText(QStringLiteral("a logo")); },
      [](const QString &) { return window::nothingToPasteMessage(); } },
    { "RelativePath", [](QMimeData &d, const QString &) { d.setText(QStringLiteral("logo.bmp")); },
      [](const QString &) { return window::nothingToPasteMessage(); } },
    { "SeveralPaths",
      [](QMimeData &d, const QString &) { d.setText(smallPicture() + "\n" + test::madeSquareBitmap()); },
      [](const QString &) { return window::onePictureAtATimeMessage(window::PictureOrigin::Clipboard); } },
    { "SeveralFileUrls",
      [](QMimeData &d, const QString &) {
          d.setUrls({ QUrl::fromLocalFile(smallPicture()), QUrl::fromLocalFile(smallPicture()) });
      },
      [](const QString &) { return window::onePictureAtATimeMessage(window::PictureOrigin::Clipboard); } },
    { "WebAddress", [](QMimeData &d, const QString &) { d.setText(QStringLiteral("https://example.org/logo.png")); },
      [](const QString &) { return window::webPictureMessage(QUrl(QStringLiteral("https://example.org/logo.png"))); } },
    // A path that names no file is reported as the "..." button reports it.
    { "MissingFile", [](QMimeData &d, const QString &folder) { d.setText(folder + QStringLiteral("/gone.bmp")); },
      [](const QString &folder) {
          return decoding::decodePicture(folder + QStringLiteral("/gone.bmp")).errorMessage();
      } },
    { "EmptyPng", [](QMimeData &d, const QString &) { d.setData(QStringLiteral("image/png"), QByteArray()); },
      [](const QString &) { return window::nothingToPasteMessage(); } },
    // Bytes that are no picture are reported under the clipboard's name, as a file's would be.
    { "BrokenPng",
      [](QMimeData &d, const QString &) { d.setData(QStringLiteral("image/png"), "\x89PNG\r\n\x1a\nbroken"); },
      [](const QString &) {
          return decoding::decodePictureBytes("\x89PNG\r\n\x1a\nbroken", QStringLiteral("Clipboard picture"))
              .errorMessage();
      } },
};

INSTANTIATE_TEST_SUITE_P(Kinds, UnusableClipboard, ::testing::ValuesIn(unusableCases),
                         [](const ::testing::TestParamInfo<UnusableCase> &row) { return std::string(row.param.name); });

// Pixels come in whatever layout the other program used; they are taken as a decoded file's
// are: transparent parts white, the rest exact.
TEST_F(PasteTest, PixelsOfOtherLayoutsWriteThePageOfTheSamePng)
{
    QImage withClearParts = madePicture().convertToFormat(QImage::Format_ARGB32);
    for (int x = 0; x < withClearParts.width(); x += 4)
        withClearParts.setPixel(x, 3, qRgba(10, 200, 30, 0));
    struct Layout
    {
        const char *name;
        QImage file; // written as PNG and chosen
        QImage pasted; // the same pixels, laid out otherwise
    };
    const Layout layouts[] = {
        { "premultiplied", withClearParts, withClearParts.convertToFormat(QImage::Format_ARGB32_Premultiplied) },
        { "24-bit", madePicture(), madePicture().convertToFormat(QImage::Format_RGB888) },
    };
    for (const Layout &layout : layouts) {
        test::writeFileContents(picturePath("same.png"), encoded(layout.file, "png"));
        desktop.fileAnswers.push_back(picturePath("same.png"));
        window.cmdCd_Click(0);
        const QByteArray fromFile = go("file.htm");
        ASSERT_TRUE(fromFile.startsWith("<html>")) << layout.name;
        QGuiApplication::clipboard()->setImage(layout.pasted);
        window.pastePicture();
        EXPECT_EQ(box("txtPicfile")->text(), QStringLiteral("Clipboard picture")) << layout.name;
        EXPECT_PAGE_EQ(fromFile.toStdString(), go("pasted.htm").toStdString()) << layout.name;
    }
    EXPECT_TRUE(desktop.messages.empty()) << messageTexts().join(QLatin1Char('\n')).toStdString();
}

// A program may offer one picture in several types: one that cannot be read gives way to the
// next (PNG is tried before a bitmap).
TEST_F(PasteTest, ATypeThatCannotBeReadGivesWayToTheNext)
{
    putOnClipboard([](QMimeData &data) {
        data.setData(QStringLiteral("image/bmp"), encoded(madePicture(), "bmp"));
        data.setData(QStringLiteral("image/png"), "\x89PNG\r\n\x1a\nbroken");
    });
    window.pastePicture();
    EXPECT_TRUE(desktop.messages.empty()) << messageTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(window.workingPicture().naturalSize(), QSize(23, 17));
    EXPECT_EQ(box("txtPicfile")->text(), QStringLiteral("Clipboard picture"));
}

// Pixels on the clipboard are held to the limits of decoded files, with the message a bitmap
// of that size gets.
TEST_F(PasteTest, PixelsBeyondTheLimitsGetTheMessageOfAFileOfThatSize)
{
    QImage wide(32769, 1, QImage::Format_RGB32);
    wide.fill(Qt::red);
    const QString expected
        = decoding::decodePictureBytes(encoded(wide, "bmp"), QStringLiteral("Clipboard picture")).errorMessage();
    ASSERT_TRUE(expected.contains(QStringLiteral("32769"))) << expected.toStdString();
    QGuiApplication::clipboard()->setImage(wide);
    window.pastePicture();
    EXPECT_EQ(messageTexts(), QStringList { expected });
    EXPECT_FALSE(window.workingPicture().isLoaded());
    EXPECT_TRUE(box("txtPicfile")->text().isEmpty());
    EXPECT_FALSE(box("txtScale")->isEnabled());
}

// Ctrl+V in a text box pastes text as usual, also when a picture comes with the text; only
// the boxes' text changes.
TEST_F(PasteTest, CtrlVInATextBoxPastesText)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("Our logo"));
    box("txtTitle")->clear();
    pasteKeyOn("txtTitle");
    EXPECT_EQ(box("txtTitle")->text(), QStringLiteral("Our logo"));

    putOnClipboard([](QMimeData &data) {
        data.setText(QStringLiteral("<b>logo</b>"));
        data.setImageData(madePicture());
    });
    window.imgcurtab_MouseUp(3 * 1227 + 100);
    pasteKeyOn("txtAdd(1)");
    EXPECT_EQ(find<QPlainTextEdit>("txtAdd(1)")->toPlainText(), QStringLiteral("<b>logo</b>"));

    EXPECT_TRUE(desktop.messages.empty()) << messageTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(window.workingPicture().isLoaded());
    EXPECT_TRUE(box("txtPicfile")->text().isEmpty());
}

// Drops as a web browser sends them: pixels, a picture file's bytes beside the picture's web
// address, or only the address; dragged text is not taken.
class DropTest : public PasteTest
{
protected:
    // Drops `data`; whether the enter was taken (the drop then always is, as a copy).
    bool drop(QMimeData &data)
    {
        const std::optional<Qt::DropAction> action = test::sendDrop(window, data);
        if (action) {
            EXPECT_EQ(*action, Qt::CopyAction);
        }
        return action.has_value();
    }
};

TEST_F(DropTest, PixelsAndBytesFromABrowserAreTaken)
{
    QMimeData pixels;
    pixels.setImageData(madePicture());
    ASSERT_TRUE(drop(pixels));
    EXPECT_TRUE(desktop.messages.empty()) << messageTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(box("txtPicfile")->text(), QStringLiteral("Dropped picture"));
    EXPECT_EQ(window.workingPicture().naturalSize(), QSize(23, 17));

    QMimeData fromBrowser;
    fromBrowser.setUrls({ QUrl(QStringLiteral("https://example.org/hopper.png")) });
    fromBrowser.setHtml(QStringLiteral("<img src=\"https://example.org/hopper.png\">"));
    QImage other = madePicture().scaled(40, 30);
    fromBrowser.setData(QStringLiteral("image/png"), encoded(other, "png"));
    ASSERT_TRUE(drop(fromBrowser));
    EXPECT_TRUE(desktop.messages.empty()) << messageTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(window.workingPicture().naturalSize(), QSize(40, 30));
    EXPECT_EQ(find<QLabel>("lblWt")->text(), QStringLiteral("40"));
}

TEST_F(DropTest, AWebAddressAloneIsExplainedAndTextIsNotTaken)
{
    QMimeData address;
    address.setUrls({ QUrl(QStringLiteral("https://example.org/hopper.png")) });
    ASSERT_TRUE(drop(address));
    EXPECT_EQ(messageTexts(),
              QStringList { window::webPictureMessage(QUrl(QStringLiteral("https://example.org/hopper.png"))) });

    QMimeData text;
    text.setText(smallPicture());
    EXPECT_FALSE(drop(text));
    EXPECT_EQ(desktop.messages.size(), 1u);
    EXPECT_FALSE(window.workingPicture().isLoaded());
}

} // namespace
