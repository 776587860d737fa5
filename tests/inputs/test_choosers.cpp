// SPDX-License-Identifier: MIT
// The choosers and the missing-input reports over a host made of plain values and dialogs
// that answer from a script.

#include "choosers.h"
#include "reports.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>

#include <QTemporaryDir>

#include <deque>
#include <map>
#include <optional>
#include <vector>

using namespace tessik;
using namespace tessik::inputs;

namespace {

class FakeHost final : public InputHost
{
public:
    std::map<Field, QString> fields;
    std::optional<uint32_t> swatch;
    QStringList loaded;
    QString loadError; // what loadPicture answers
    std::string ascii = "old";

    QString fieldText(Field field) const override
    {
        const auto it = fields.find(field);
        return it == fields.end() ? QString() : it->second;
    }
    void setFieldText(Field field, const QString &text) override { fields[field] = text; }
    void setSwatchColor(uint32_t color) override { swatch = color; }
    tessik::decoding::Result<void> loadPicture(const QString &path) override
    {
        if (!loadError.isEmpty())
            return tessik::decoding::Failure::refused(loadError);
        loaded << path;
        fields[Field::PictureFile] = path;
        return {};
    }
    void setAsciiText(std::string text) override { ascii = std::move(text); }
};

struct Request
{
    bool save;
    QString title;
    QList<platform::FileFilter> filters;
    QString suffix;
};

class Script final : public platform::FileChooser,
                     public platform::ColorChooser,
                     public platform::FontChooser,
                     public platform::MessageReporter
{
public:
    std::deque<QString> files; // an empty text answers Cancel
    std::optional<uint32_t> color;
    std::optional<QString> face;
    std::vector<Request> requests;
    std::vector<uint32_t> colorStarts;
    QStringList messages;
    QStringList titles;
    std::function<void()> onMessage;

    std::optional<QString> openFile(const QString &title, const QList<platform::FileFilter> &filters) override
    {
        requests.push_back({ false, title, filters, {} });
        return next();
    }
    std::optional<QString> saveFile(const QString &title, const QList<platform::FileFilter> &filters,
                                    const QString &suffix, const QString &) override
    {
        requests.push_back({ true, title, filters, suffix });
        return next();
    }
    std::optional<uint32_t> chooseColor(uint32_t initial) override
    {
        colorStarts.push_back(initial);
        return color;
    }
    std::optional<QString> chooseFace() override { return face; }
    void showWarning(const QString &title, const QString &text) override
    {
        titles << title;
        messages << text;
    }

private:
    std::optional<QString> next()
    {
        if (files.empty() || files.front().isEmpty()) {
            if (!files.empty())
                files.pop_front();
            return std::nullopt;
        }
        QString answer = files.front();
        files.pop_front();
        return answer;
    }
};

class ChoosersTest : public ::testing::Test
{
protected:
    FakeHost host;
    Script script;
    Choosers choosers { host, { script, script, script, script } };
    Reports reports { host, choosers, script };
};

// The picture chooser opens on every kind Tessik reads, so a folder of PNG or JPEG pictures
// does not look empty; each kind then has a type of its own, and the bitmaps, metafiles,
// icons and cursors keep theirs.
TEST(ChooserDescriptions, PictureChooserStartsWithAllPictures)
{
    const ChooserDescription chooser = chooserDescription(0);
    EXPECT_EQ(chooser.kind, ChooserKind::OpenFile);
    EXPECT_EQ(chooser.title, QStringLiteral("Tessik - Open Picture"));
    ASSERT_GE(chooser.filters.size(), 2);
    const platform::FileFilter &all = chooser.filters.front();
    EXPECT_TRUE(all.description.startsWith(QStringLiteral("All Pictures ("))) << all.description.toStdString();
    const QStringList allPatterns = all.patterns.split(QLatin1Char(';'));
    const auto offered = [&](const char *suffix) {
        return QDir::match(allPatterns, QStringLiteral("picture.") + QString::fromLatin1(suffix));
    };
    for (const char *suffix : { "bmp", "dib",  "rle", "wmf", "emf", "ico", "cur", "png", "jpg", "jpeg", "gif", "webp",
                                "tif", "tiff", "tga", "pnm", "pbm", "pgm", "ppm", "xpm", "xbm", "svg",  "svgz" })
        EXPECT_TRUE(offered(suffix)) << suffix;
    EXPECT_FALSE(offered("txt"));
    EXPECT_FALSE(offered("htm"));

    QStringList descriptions;
    for (const platform::FileFilter &filter : chooser.filters.mid(1)) {
        descriptions << filter.description;
        EXPECT_TRUE(filter.description.endsWith(QLatin1Char('(') + filter.patterns + QLatin1Char(')')))
            << filter.description.toStdString();
        for (const QString &pattern : filter.patterns.split(QLatin1Char(';')))
            EXPECT_TRUE(allPatterns.contains(pattern)) << pattern.toStdString() << " is not in All Pictures";
    }
    EXPECT_TRUE(descriptions.contains(QStringLiteral("Picture Files (*.bmp;*.wmf;*.emf;*.rle;*.ico;*.cur)")));
    for (const char *kind : { "PNG", "JPEG", "GIF", "WebP", "TIFF", "TGA", "Netpbm", "XPM", "XBM", "SVG" }) {
        EXPECT_EQ(
            descriptions.filter(QRegularExpression(QStringLiteral("^%1 Pictures \\(").arg(QString::fromLatin1(kind))))
                .size(),
            1)
            << kind;
    }
}

TEST(ChooserDescriptions, PageNameFollowsThePicture)
{
    struct Row
    {
        const char *page;
        const char *picture;
        const char *suggested;
    };
    const Row rows[] = {
        { "", "/pictures/logo.png", "logo.htm" },
        { "", "/pictures/holiday.photo.JPG", "holiday.photo.htm" },
        { "/pages/chosen.html", "/pictures/logo.png", "/pages/chosen.html" },
        { "", "Clipboard picture", "" },
        { "", "", "" },
    };
    for (const Row &row : rows) {
        EXPECT_EQ(suggestedPageName(QString::fromUtf8(row.page), QString::fromUtf8(row.picture)),
                  QString::fromUtf8(row.suggested))
            << row.picture;
    }
}

TEST(ChooserDescriptions, TitlesFiltersAndSuffix)
{
    struct Row
    {
        int index;
        ChooserKind kind;
        const char *title;
        QStringList descriptions;
        QStringList patterns;
        const char *suffix;
    };
    const Row rows[] = {
        { 1, ChooserKind::SaveFile, "Tessik - Save Html", { "Html Files (*.htm;*.html)" }, { "*.htm;*.html" }, "htm" },
        { 2, ChooserKind::Color, "", {}, {}, "" },
        { 3, ChooserKind::Font, "", {}, {}, "" },
        { 4, ChooserKind::OpenFile, "Tessik - Background Image", { "All Files (*.*)" }, { "*" }, "" },
        { 5, ChooserKind::OpenFile, "Tessik - Ascii Picture", { "Ascii Text Files (*.txt)" }, { "*.txt" }, "" },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.index);
        const ChooserDescription chooser = chooserDescription(row.index);
        EXPECT_EQ(chooser.kind, row.kind);
        EXPECT_EQ(chooser.title, QString::fromLatin1(row.title));
        QStringList descriptions, patterns;
        for (const platform::FileFilter &filter : chooser.filters) {
            descriptions << filter.description;
            patterns << filter.patterns;
        }
        EXPECT_EQ(descriptions, row.descriptions);
        EXPECT_EQ(patterns, row.patterns);
        EXPECT_EQ(chooser.defaultSuffix, QString::fromLatin1(row.suffix));
    }
}

// A chooser number outside 0 to 5 is the caller's fault, and the builds with tests keep their
// asserts, so it stops the program instead of opening a chooser with no title.
TEST(ChooserDescriptionsDeathTest, NumberOutsideTheSixIsAsserted)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(chooserDescription(ChooserCount), "one of the six choosers");
    EXPECT_DEATH(chooserDescription(-1), "one of the six choosers");
}

TEST_F(ChoosersTest, FileChoosersStoreThePathAndCancelChangesNothing)
{
    host.fields[Field::HtmlFile] = QStringLiteral("kept.htm");
    script.files = { QString(), QStringLiteral("  /web/page.htm  "), QStringLiteral("/img/bg.gif"),
                     QStringLiteral("/pics/logo.bmp") };
    choosers.open(1);
    EXPECT_EQ(host.fieldText(Field::HtmlFile), QStringLiteral("kept.htm"));
    choosers.open(1);
    EXPECT_EQ(host.fieldText(Field::HtmlFile), QStringLiteral("/web/page.htm"));
    choosers.open(4);
    EXPECT_EQ(host.fieldText(Field::BackgroundImage), QStringLiteral("/img/bg.gif"));
    choosers.open(0);
    EXPECT_EQ(host.loaded, QStringList { QStringLiteral("/pics/logo.bmp") });
    ASSERT_EQ(script.requests.size(), 4u);
    EXPECT_TRUE(script.requests[0].save);
    EXPECT_EQ(script.requests[0].suffix, QStringLiteral("htm"));
    EXPECT_FALSE(script.requests[3].save);
    EXPECT_TRUE(script.messages.isEmpty());
}

TEST_F(ChoosersTest, PictureThatCannotBeLoadedIsReported)
{
    host.loadError = QStringLiteral("Cannot read \"/pics/bad.bmp\": not a picture.");
    script.files = { QStringLiteral("/pics/bad.bmp") };
    choosers.open(0);
    EXPECT_EQ(script.titles, QStringList { QStringLiteral("Tessik - Error") });
    EXPECT_EQ(script.messages, QStringList { host.loadError });
    EXPECT_TRUE(host.fieldText(Field::PictureFile).isEmpty());
}

TEST_F(ChoosersTest, ColourChooserStartsAtBlackAndWritesTheColourCode)
{
    script.color = 0x0080FFu; // red 255, green 128, blue 0
    choosers.open(2);
    EXPECT_EQ(host.fieldText(Field::BackgroundColor), QStringLiteral("FF8000"));
    EXPECT_EQ(host.swatch, 0x0080FFu);
    script.color = 0x0A0B0Cu;
    choosers.open(2);
    EXPECT_EQ(host.fieldText(Field::BackgroundColor), QStringLiteral("0C0B0A"));
    EXPECT_EQ(script.colorStarts, (std::vector<uint32_t> { 0, 0 }));
    script.color.reset();
    choosers.open(2);
    EXPECT_EQ(host.fieldText(Field::BackgroundColor), QStringLiteral("0C0B0A"));
}

TEST_F(ChoosersTest, CancellingTheFontChooserGivesTheBrowserDefault)
{
    script.face = QStringLiteral("Courier New");
    choosers.open(3);
    EXPECT_EQ(host.fieldText(Field::FontFace), QStringLiteral("Courier New"));
    script.face.reset();
    choosers.open(3);
    EXPECT_EQ(host.fieldText(Field::FontFace), QStringLiteral("Browser Default"));
}

TEST_F(ChoosersTest, AsciiFileLinesBecomeOneStream)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("ab.txt"));
    test::writeFileContents(path, "AB\r\nCD\n");
    script.files = { path };
    choosers.open(5);
    EXPECT_EQ(host.fieldText(Field::AsciiFile), path);
    EXPECT_EQ(host.ascii, "ABCD");
    EXPECT_FALSE(reports.ErrShown);

    // A second file replaces the text; one that cannot be read keeps the text and its file.
    const QString second = dir.filePath(QStringLiteral("ef.txt"));
    test::writeFileContents(second, "EF");
    script.files = { second, dir.filePath(QStringLiteral("missing.txt")) };
    choosers.open(5);
    EXPECT_EQ(host.ascii, "EF");
    choosers.open(5);
    EXPECT_EQ(host.ascii, "EF");
    EXPECT_EQ(host.fieldText(Field::AsciiFile), second);
    ASSERT_EQ(script.messages.size(), 1);
    EXPECT_TRUE(script.messages[0].contains(QStringLiteral("missing.txt"))) << script.messages[0].toStdString();
}

TEST_F(ChoosersTest, ErrcodzShowsOnlyTheFirstReportOfAnAttempt)
{
    reports.Errcodz(3);
    reports.Errcodz(1);
    reports.Errcodz(2);
    EXPECT_EQ(script.messages,
              QStringList { QStringLiteral("No fill style file selected.\nEntering default values.") });
    EXPECT_EQ(script.titles, QStringList { QStringLiteral("Tessik - Error") });
    EXPECT_EQ(host.fieldText(Field::Fill), QStringLiteral("XX"));
    EXPECT_TRUE(script.requests.empty()); // code 3 opens no chooser
    EXPECT_TRUE(reports.ErrShown);
}

TEST_F(ChoosersTest, ErrcodzOpensTheChooserOfTheMissingInput)
{
    const struct
    {
        int code;
        const char *message;
        const char *title;
    } rows[] = {
        { 1, "No picture file selected.", "Tessik - Open Picture" },
        { 2, "No save as file selected.", "Tessik - Save Html" },
        { 4, "No ascii picture file selected.", "Tessik - Ascii Picture" },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.code);
        reports.ErrShown = false;
        script.messages.clear();
        script.requests.clear();
        reports.Errcodz(row.code);
        EXPECT_EQ(script.messages, QStringList { QString::fromLatin1(row.message) });
        ASSERT_EQ(script.requests.size(), 1u);
        EXPECT_EQ(script.requests[0].title, QString::fromLatin1(row.title));
        EXPECT_TRUE(reports.ErrShown);
    }
    reports.ErrShown = false;
    script.messages.clear();
    for (int code : { 0, 5, -1 })
        reports.Errcodz(code);
    EXPECT_TRUE(script.messages.isEmpty());
    EXPECT_FALSE(reports.ErrShown);
}

TEST_F(ChoosersTest, AsciiGenWithoutAFileReportsItAndLoadsTheFileChosenThere)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("art.txt"));
    test::writeFileContents(path, "12\n34");
    script.files = { path };
    reports.AsciiGen();
    EXPECT_EQ(script.messages, QStringList { QStringLiteral("No ascii picture file selected.") });
    EXPECT_EQ(host.ascii, "1234");
    EXPECT_FALSE(reports.ErrShown);

    // Cancelled in the report: nothing loaded, the attempt ends clean.
    host.fields[Field::AsciiFile].clear();
    host.ascii = "kept";
    reports.AsciiGen();
    EXPECT_EQ(host.ascii, "kept");
    EXPECT_FALSE(reports.ErrShown);
}

TEST_F(ChoosersTest, RunChecksReportInOrderAndEndTheAttempt)
{
    EXPECT_FALSE(reports.checkRunInputs());
    EXPECT_EQ(script.messages, QStringList { QStringLiteral("No picture file selected.") });
    EXPECT_FALSE(reports.ErrShown);

    host.fields[Field::PictureFile] = QStringLiteral("p.bmp");
    host.fields[Field::HtmlFile] = QStringLiteral("p.htm");
    host.fields[Field::Fill] = QString();
    EXPECT_FALSE(reports.checkRunInputs());
    EXPECT_EQ(script.messages.last(), QStringLiteral("No fill style file selected.\nEntering default values."));
    EXPECT_TRUE(reports.checkRunInputs());
    EXPECT_EQ(script.messages.size(), 2);
}

} // namespace
