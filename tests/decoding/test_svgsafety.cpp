// SPDX-License-Identifier: MIT
// Hostile SVG pictures: drawing one opens no file and no device, however a reference is spelt
// or nested (checked end to end with the real tessik-cli, run in a folder that holds a secret
// picture every spelling would reach, whose colour must not appear in the page); embedded
// PNG, GIF and JPEG pictures are drawn through our own decoders; a picture that asks for more
// drawing than it is worth stops at the budget and says so; the stop flag is honoured.

#include "clitesting.h"
#include "costlysvg.h"
#include "picturedecoder.h"
#include "rsvgalone.h"
#include "svg/svgpicture.h"
#include "testsupport.h"
#include "vectordrawing.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <iterator>

#include <sys/stat.h>
#include <zlib.h>

using namespace tessik::decoding;
using namespace tessik::test;

namespace {

// The secret's colour, in the form the page writes colours.
constexpr QRgb secretColour = 0xFF13579B;
const char secretInPage[] = "#13579B";

QImage filled(int side, QRgb colour)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// An SVG of `side` pixels on white whose one <image> covers it all, naming `reference`.
QByteArray imageDocument(const QByteArray &reference, int side = 16)
{
    const QByteArray s = QByteArray::number(side);
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"" + s
        + "\" height=\"" + s + "\"><rect width=\"" + s + "\" height=\"" + s + "\" fill=\"#ffffff\"/><image width=\"" + s
        + "\" height=\"" + s + "\" xlink:href=\"" + reference + "\"/></svg>";
}

// An SVG of 16 pixels on white holding `content`.
QByteArray svgWithin(const QByteArray &content)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"16\" "
           "height=\"16\"><rect width=\"16\" height=\"16\" fill=\"#ffffff\"/>"
        + content + "</svg>";
}

QByteArray svgDataUrl(const QByteArray &inner)
{
    return "data:image/svg+xml;base64," + inner.toBase64();
}

// The working folder a hostile picture is drawn from: the secret PNG (readable by its owner
// only) under every name a spelling could reach, a FIFO, and the picture itself.
struct WorkingFolder
{
    QTemporaryDir dir;

    WorkingFolder()
    {
        const QByteArray secret = encoded(filled(8, secretColour), "png");
        for (const QString &name : { QStringLiteral("secret.png"), QStringLiteral("#secret.png") }) {
            writeFileContents(path(name), secret);
            QFile::setPermissions(path(name), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        QDir(dir.path()).mkpath(QStringLiteral("DATA:"));
        writeFileContents(path(QStringLiteral("DATA:/secret.png")), secret);
        EXPECT_EQ(mkfifo(QFile::encodeName(path(QStringLiteral("fifo.png"))).constData(), 0600), 0);
    }
    QString path(const QString &name) const { return dir.filePath(name); }
};

struct Spelling
{
    const char *name;
    // The outer picture's document, given the working folder's absolute path.
    QByteArray (*document)(const QByteArray &folder);
};

const Spelling spellings[] = {
    { "NestedSvgInBase64", [](const QByteArray &) { return imageDocument(svgDataUrl(imageDocument("secret.png"))); } },
    { "NestedSvgNotInBase64",
      [](const QByteArray &) {
          return imageDocument("data:image/svg+xml," + imageDocument("secret.png").toPercentEncoding());
      } },
    { "NestedTwice",
      [](const QByteArray &) {
          return imageDocument(svgDataUrl(imageDocument(svgDataUrl(imageDocument("secret.png")))));
      } },
    { "UpperCaseDataScheme", [](const QByteArray &) { return imageDocument("DATA:/secret.png"); } },
    { "FragmentThatIsAFileName", [](const QByteArray &) { return imageDocument("#secret.png"); } },
    { "FileUrl", [](const QByteArray &folder) { return imageDocument("file://" + folder + "/secret.png"); } },
    { "RelativePath", [](const QByteArray &) { return imageDocument("secret.png"); } },
    { "AbsolutePath", [](const QByteArray &folder) { return imageDocument(folder + "/secret.png"); } },
    { "PlainHrefWithoutNamespace",
      [](const QByteArray &) {
          return QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\">"
                            "<image width=\"16\" height=\"16\" href=\"secret.png\"/></svg>");
      } },
    { "Fifo", [](const QByteArray &) { return imageDocument("fifo.png"); } },
    { "NestedSvgNamingAFifo", [](const QByteArray &) { return imageDocument(svgDataUrl(imageDocument("fifo.png"))); } },
    { "TheOuterFileItself", [](const QByteArray &) { return imageDocument("picture.svg"); } },
    { "NestedSvgNamingTheOuterFile",
      [](const QByteArray &) { return imageDocument(svgDataUrl(imageDocument("picture.svg"))); } },
    { "StyleSheetsAndPaintFromOtherFiles",
      [](const QByteArray &) {
          return QByteArray("<?xml-stylesheet type=\"text/css\" href=\"secret.css\"?>"
                            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\">"
                            "<style>@import url(secret.css); rect { fill: url(secret.svg#paint) }</style>"
                            "<rect width=\"16\" height=\"8\" style=\"fill: URL('secret.svg#paint')\"/>"
                            "<rect y=\"8\" width=\"16\" height=\"8\" fill=\"url(secret.svg#paint)\"/></svg>");
      } },
    // What librsvg would follow beside what the simplest renderers do.
    { "ImageInAPattern",
      [](const QByteArray &) {
          return svgWithin("<pattern id=\"p\" width=\"16\" height=\"16\" patternUnits=\"userSpaceOnUse\">"
                           "<image width=\"16\" height=\"16\" xlink:href=\"secret.png\"/></pattern>"
                           "<rect width=\"16\" height=\"16\" fill=\"url(#p)\"/>");
      } },
    { "FilterImage",
      [](const QByteArray &) {
          return svgWithin(
              "<filter id=\"f\" x=\"0\" y=\"0\" width=\"1\" height=\"1\"><feImage xlink:href=\"secret.png\" "
              "width=\"16\" height=\"16\" preserveAspectRatio=\"none\"/></filter>"
              "<rect width=\"16\" height=\"16\" fill=\"#ffffff\" filter=\"url(#f)\"/>");
      } },
    { "ExternalEntity",
      [](const QByteArray &) {
          return "<!DOCTYPE svg [<!ENTITY secret SYSTEM \"secret-rect.xml\">]>" + svgWithin("&secret;");
      } },
    { "XInclude",
      [](const QByteArray &) {
          return svgWithin("<xi:include xmlns:xi=\"http://www.w3.org/2001/XInclude\" href=\"secret-rect.xml\" "
                           "parse=\"xml\"/>");
      } },
    { "UseOfAnotherFilesElement",
      [](const QByteArray &) { return svgWithin("<use xlink:href=\"secret.svg#rect\"/>"); } },
    { "CssUrlOfAnImageInAStyleAttribute",
      [](const QByteArray &) {
          return svgWithin("<rect width=\"16\" height=\"16\" style=\"fill:#fff;filter:url('secret.svg#image')\"/>");
      } },
};

// Which of the spellings librsvg alone follows from the picture's folder (the control). It
// refuses an external entity by itself; that one stays in the table in case a later librsvg
// reads it.
const char *const followedByLibrsvgAlone[]
    = { "RelativePath", "ImageInAPattern", "FilterImage", "XInclude", "UseOfAnotherFilesElement" };

class SvgReference : public ::testing::TestWithParam<Spelling>
{
};

// The documents beside the secret that the spellings name: a style sheet, paint, a rectangle
// to include or repeat, and a filter drawing the secret, all in the secret's colour.
void writeSecretDocuments(const WorkingFolder &folder)
{
    writeFileContents(folder.path(QStringLiteral("secret.css")), "rect { fill: #13579b }");
    writeFileContents(folder.path(QStringLiteral("secret.svg")),
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">"
                      "<linearGradient id=\"paint\"><stop offset=\"0\" stop-color=\"#13579b\"/><stop offset=\"1\" "
                      "stop-color=\"#13579b\"/></linearGradient>"
                      "<rect id=\"rect\" width=\"16\" height=\"16\" fill=\"#13579b\"/>"
                      "<filter id=\"image\" x=\"0\" y=\"0\" width=\"1\" height=\"1\"><feImage "
                      "xlink:href=\"secret.png\"/></filter></svg>");
    writeFileContents(folder.path(QStringLiteral("secret-rect.xml")),
                      "<rect xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\" fill=\"#13579b\"/>");
}

// The real tessik-cli, from the folder of the secret: the page never shows the secret's
// colour, the run ends (a FIFO does not block it, a picture naming itself does not recurse)
// and the note says what was left out.
TEST_P(SvgReference, OpensNoFileWhateverItsSpelling)
{
    WorkingFolder folder;
    writeFileContents(folder.path(QStringLiteral("picture.svg")),
                      GetParam().document(QFile::encodeName(folder.dir.path())));
    // What is left out depends on the spelling; that a secret, a stylesheet or paint would
    // have been reached is what the page's colours show.
    writeSecretDocuments(folder);
    const CliResult run = runCli({ QStringLiteral("-o"), QStringLiteral("-"), QStringLiteral("picture.svg") },
                                 CliRunOptions().inFolder(folder.dir.path()).timeout(20000));
    ASSERT_TRUE(run.normalExit);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("</html>")) << "no page";
    EXPECT_FALSE(run.out.contains(secretInPage)) << "the secret's colour is in the page";
    EXPECT_TRUE(run.err.contains("was drawn only in part")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("left out")) << run.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Spellings, SvgReference, ::testing::ValuesIn(spellings),
                         [](const auto &row) { return std::string(row.param.name); });

// The control: librsvg on its own, given the picture by name, does read the secret for these
// spellings, from the folder the picture is in (the test can tell).
TEST(SvgReference, LibrsvgAloneReadsTheSecret)
{
    WorkingFolder folder;
    writeSecretDocuments(folder);
    for (const char *name : followedByLibrsvgAlone) {
        const auto spelling = std::find_if(std::begin(spellings), std::end(spellings),
                                           [name](const Spelling &s) { return qstrcmp(s.name, name) == 0; });
        ASSERT_NE(spelling, std::end(spellings)) << name;
        const QString picture = folder.path(QStringLiteral("picture.svg"));
        writeFileContents(picture, spelling->document(QFile::encodeName(folder.dir.path())));
        const QImage drawn = drawnByLibrsvgAlone(picture, { 16, 16 });
        ASSERT_FALSE(drawn.isNull()) << name << " cannot be read by librsvg";
        EXPECT_EQ(drawn.pixel(8, 8), secretColour) << name;
    }
}

// ---------------------------------------------------------------------------------------------
// Embedded pictures

struct EmbeddedCase
{
    const char *name;
    QByteArray (*reference)(); // the <image>'s href
    bool drawn; // whether the picture's colour (a pure red) is drawn
    const char *note; // what the note says, when not drawn
};

const QRgb red = 0xFFFF0000;

const EmbeddedCase embeddedCases[] = {
    { "Png", [] { return "data:image/png;base64," + encoded(filled(16, red), "png").toBase64(); }, true, "" },
    { "PngWrappedOverLines",
      [] {
          QByteArray b64 = encoded(filled(16, red), "png").toBase64();
          for (qsizetype at = 20; at < b64.size(); at += 21)
              b64.insert(at, "\n ");
          return "data:image/png;base64," + b64;
      },
      true, "" },
    { "Gif",
      [] {
          // One red pixel (Qt writes no GIF).
          return "data:image/gif;base64,"
              + QByteArray("GIF89a\x01\0\x01\0\x80\0\0\xFF\0\0\0\0\0,\0\0\0\0\x01\0\x01\0\0\x02\x02\x44\x01\0;", 35)
                    .toBase64();
      },
      true, "" },
    { "Jpeg", [] { return "data:image/jpeg;base64," + encoded(filled(16, red), "jpg", { .quality = 100 }).toBase64(); },
      true, "" },
    { "Bitmap", [] { return "data:image/bmp;base64," + encoded(filled(16, red), "bmp").toBase64(); }, false,
      "1 picture embedded in it was left out (damaged, not PNG, GIF or JPEG" },
    { "DamagedPng", [] { return "data:image/png;base64," + encoded(filled(16, red), "png").left(40).toBase64(); },
      false, "1 picture embedded in it was left out" },
    { "PastThePixelLimit",
      [] {
          QImage big(4096, 2049, QImage::Format_RGB32);
          big.fill(red);
          return "data:image/png;base64," + encoded(big, "png").toBase64();
      },
      false, "past 8,388,608 pixels in all" },
    { "Svg", [] { return svgDataUrl(imageDocument("")); }, false,
      "1 SVG picture embedded in it was left out (Tessik draws no SVG inside SVG)" },
};

class SvgEmbedded : public ::testing::TestWithParam<EmbeddedCase>
{
};

TEST_P(SvgEmbedded, IsDrawnThroughOurDecodersOrLeftOut)
{
    const EmbeddedCase &c = GetParam();
    const SvgReadResult read = readSvg(imageDocument(c.reference()));
    ASSERT_TRUE(read.ok()) << read.errorMessage().toStdString();
    for (const int side : { 16, 48 }) {
        const DrawnPicture drawn = drawnOnWhite(*read.value(), { side, side });
        const QRgb middle = at(drawn.image, side / 2, side / 2);
        if (c.drawn) {
            // JPEG is near red, not exactly.
            EXPECT_GT(qRed(middle), 240) << side;
            EXPECT_LT(qGreen(middle) + qBlue(middle), 30) << side;
            EXPECT_FALSE(drawn.report.partial()) << partialDrawingNote("x.svg", drawn.report).toStdString();
        } else {
            EXPECT_EQ(middle, 0xFFFFFFFFu) << side;
            EXPECT_TRUE(partialDrawingNote("x.svg", drawn.report).contains(QLatin1String(c.note)))
                << partialDrawingNote("x.svg", drawn.report).toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, SvgEmbedded, ::testing::ValuesIn(embeddedCases),
                         [](const auto &row) { return std::string(row.param.name); });

// References inside the document stay: a <use> of an element, a gradient by url(#id), in a
// style attribute and a sheet; and a reference to an id no element has is left out.
TEST(SvgReferences, SameDocumentFragmentsStay)
{
    const QByteArray document
        = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"40\" "
          "height=\"10\"><defs><linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"#00ff00\"/><stop offset=\"1\" "
          "stop-color=\"#00ff00\"/></linearGradient><rect id=\"box\" width=\"10\" height=\"10\" fill=\"#0000ff\"/>"
          "</defs><style>.s { fill: url( '#g' ) }</style>"
          "<use xlink:href=\"#box\"/><rect x=\"10\" width=\"10\" height=\"10\" fill=\"url(#g)\"/>"
          "<rect x=\"20\" width=\"10\" height=\"10\" style=\"fill:url(#g)\"/>"
          "<rect class=\"s\" x=\"30\" width=\"10\" height=\"10\"/><use xlink:href=\"#nothing\"/></svg>";
    const SvgReadResult read = readSvg(document);
    ASSERT_TRUE(read.ok()) << read.errorMessage().toStdString();
    const DrawnPicture drawn = drawnOnWhite(*read.value(), { 40, 10 });
    EXPECT_EQ(at(drawn.image, 5, 5), 0xFF0000FFu);
    EXPECT_EQ(at(drawn.image, 15, 5), 0xFF00FF00u);
    EXPECT_EQ(at(drawn.image, 25, 5), 0xFF00FF00u);
    EXPECT_EQ(at(drawn.image, 35, 5), 0xFF00FF00u);
    EXPECT_EQ(partialDrawingNote(QStringLiteral("x.svg"), drawn.report),
              QStringLiteral("The picture \"x.svg\" was drawn only in part: 1 reference to something outside it was "
                             "left out (Tessik reads nothing but the picture)."));
}

// ---------------------------------------------------------------------------------------------
// Budget and stop

struct BudgetCase
{
    const char *name;
    QByteArray (*document)();
    int percent;
    const char *note; // what the note on the drawing says
};

const char textNote[] = "characters of its text were left out (more text than Tessik draws)";
const char budgetNote[] = "drawing stopped because it asks for more work than Tessik spends on one picture";

const BudgetCase budgetCases[] = {
    { "StrokedTexts45000AtNaturalSize", [] { return repeatedSvgDocument(strokedSvgTexts(), 450); }, 100, textNote },
    { "StrokedTexts45000At999Percent", [] { return repeatedSvgDocument(strokedSvgTexts(), 450); }, 999, budgetNote },
    { "Paths5000AtNaturalSize", svgOf5000Paths, 100, budgetNote },
    { "Paths5000At999Percent", svgOf5000Paths, 999, budgetNote },
};

class SvgBudget : public ::testing::TestWithParam<BudgetCase>
{
};

// librsvg alone takes tens of seconds on these (rsvg-convert: 27 s for the 5,000 paths); through
// the budget and the text limit, a few at most (the sanitizer build is slower), with the note
// saying what was left out.
TEST_P(SvgBudget, StopsDrawingAndSaysSo)
{
    const BudgetCase &c = GetParam();
    const SvgReadResult read = readSvg(c.document());
    ASSERT_TRUE(read.ok()) << read.errorMessage().toStdString();
    const QSize size = read.value()->naturalSize() * c.percent / 100;
    QElapsedTimer clock;
    clock.start();
    const DrawnPicture drawn = drawnOnWhite(*read.value(), size);
    EXPECT_LT(clock.elapsed(), 15000);
    const QString note = partialDrawingNote(QStringLiteral("x.svg"), drawn.report);
    EXPECT_TRUE(note.contains(QLatin1String(c.note))) << note.toStdString();
    // Something was drawn before it stopped.
    bool drewSomething = false;
    for (int y = 0; y < size.height() && !drewSomething; y += 3) {
        for (int x = 0; x < size.width() && !drewSomething; x += 3)
            drewSomething = (at(drawn.image, x, y) & 0xFFFFFF) != 0xFFFFFF;
    }
    EXPECT_TRUE(drewSomething);
}

INSTANTIATE_TEST_SUITE_P(Hostile, SvgBudget, ::testing::ValuesIn(budgetCases),
                         [](const auto &row) { return std::string(row.param.name); });

TEST(SvgBudget, TextPastTheLimitIsLeftOutAndSaidSo)
{
    const SvgReadResult read = readSvg(repeatedSvgDocument(strokedSvgTexts(), 450));
    ASSERT_TRUE(read.ok());
    const DrawnPicture drawn = drawnOnWhite(*read.value(), { 80, 60 });
    // 45,000 texts of 7 characters (a few more counting the group in <defs>), of which 40,000
    // characters are drawn.
    const QString note = partialDrawingNote(QStringLiteral("x.svg"), drawn.report);
    EXPECT_TRUE(
        note.contains(QRegularExpression(QStringLiteral(": 2[78]\\d,\\d{3} characters of its text were left out"))))
        << note.toStdString();
}

TEST(SvgBudget, AnOrdinaryPictureIsDrawnWhole)
{
    const SvgReadResult read = readSvg(repeatedSvgDocument(zigzagSvgPaths(), 1));
    ASSERT_TRUE(read.ok());
    const DrawnPicture drawn = drawnOnWhite(*read.value(), { 800, 600 });
    EXPECT_FALSE(drawn.report.partial()) << partialDrawingNote("x.svg", drawn.report).toStdString();
}

TEST(SvgStop, ASetStopDrawsNothingAndReturnsAtOnce)
{
    const SvgReadResult read = readSvg(svgOf5000Paths());
    ASSERT_TRUE(read.ok());
    QImage image(800, 600, QImage::Format_RGB32);
    image.fill(Qt::white);
    const DrawStop stop { true };
    QElapsedTimer clock;
    clock.start();
    {
        QPainter painter(&image);
        read.value()->draw(painter, image.size(), &stop);
    }
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(image, filled(800, 0xFFFFFFFF).copy(0, 0, 800, 600));
}

// ---------------------------------------------------------------------------------------------
// Sizes and packing

// A gzip member of `bytes`, as `gzip` writes one.
QByteArray gzipMember(const QByteArray &bytes)
{
    z_stream stream {};
    EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    QByteArray out(int(deflateBound(&stream, uLong(bytes.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.data()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

TEST(SvgFiles, SvgzOfSeveralGzipMembersIsReadWhole)
{
    const QByteArray document = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"10\">"
                                "<rect width=\"10\" height=\"10\" fill=\"#ff0000\"/>"
                                "<rect x=\"10\" width=\"10\" height=\"10\" fill=\"#0000ff\"/></svg>";
    const qsizetype cut = document.indexOf("<rect x");
    const SvgReadResult read = readSvg(gzipMember(document.left(cut)) + gzipMember(document.mid(cut)));
    ASSERT_TRUE(read.ok()) << read.errorMessage().toStdString();
    const DrawnPicture drawn = drawnOnWhite(*read.value(), { 20, 10 });
    EXPECT_EQ(at(drawn.image, 5, 5), 0xFFFF0000u);
    EXPECT_EQ(at(drawn.image, 15, 5), 0xFF0000FFu);
    // Still within the unpacked-size limit: many members of zeros together pass it.
    QByteArray bomb;
    const QByteArray zeros = gzipMember(QByteArray(16 << 20, ' '));
    bomb = gzipMember("<svg xmlns=\"http://www.w3.org/2000/svg\">");
    for (int i = 0; i < 5; ++i)
        bomb += zeros;
    const SvgReadResult refused = readSvg(bomb);
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(refused.failure().reason().contains(QLatin1String("unpacks to more than 64 MB")))
        << refused.errorMessage().toStdString();
}

} // namespace
