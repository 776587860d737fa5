// The bad-input corpus, tests/data/bad-input/<kind>/: damaged, hostile and misnamed files, each
// named for what it shows, and every input a fuzzer ever found a fault with. Each file is listed
// here with what must become of it: refused with a reason, or read leniently and turned into a
// page. The sanitizer build runs this too, so a file that reads past a buffer fails there.

#include "asciitext.h"
#include "generationrun.h"
#include "pagesink.h"
#include "picturedecoder.h"
#include "testsupport.h"
#include "workingpicture.h"

#include <QDir>
#include <QDirIterator>
#include <QStringConverter>

#include <algorithm>
#include <set>
#include <string>

using namespace tessik;
using namespace tessik::test;

namespace {

enum class Outcome {
    Refused, // decoding fails; the message names the file and contains `reason`
    Drawn, // the picture decodes leniently and becomes a page
    Text, // an ascii picture file: read, and its characters written as a page
};

struct BadInput
{
    const char *file; // relative to tests/data/bad-input
    Outcome outcome;
    const char *reason = ""; // for Refused: a phrase the message must contain
};

const BadInput corpus[] = {
    // Bitmaps
    { "bmp/bit-count-of-seven.bmp", Outcome::Refused, "7 bits a pixel, which no bitmap uses" },
    { "bmp/claims-20000-by-20000-pixels.bmp", Outcome::Refused,
      "at most 32768 pixels a side and 268435456 pixels in all" },
    { "bmp/claims-40000-pixels-a-side.bmp", Outcome::Refused, "at most 32768 pixels a side" },
    { "bmp/claims-more-pixels-than-the-file-holds.bmp", Outcome::Refused,
      "truncated (pixel data ends after 0 of 3000 rows)" },
    { "bmp/header-size-of-a-gigabyte.bmp", Outcome::Refused, "unknown size" },
    { "bmp/negative-width.bmp", Outcome::Refused, "negative width" },
    { "bmp/only-the-file-header.bmp", Outcome::Refused, "ends inside the bitmap header" },
    { "bmp/palette-claims-a-million-colours.bmp", Outcome::Refused,
      "palette of 1000000 colours, more than the file holds" },
    { "bmp/pixel-offset-past-the-end.bmp", Outcome::Refused, "truncated" },
    // found by fuzzing: a stored PNG is taken at its own size, whatever the bitmap header says
    { "bmp/png-inside-smaller-than-the-header-says.bmp", Outcome::Drawn },
    { "bmp/rle8-delta-past-the-picture.bmp", Outcome::Refused, "past the edge of the picture" },
    { "bmp/rle8-run-past-the-row.bmp", Outcome::Refused, "runs past the end of row 1" },
    { "bmp/rle8-without-an-end-mark.bmp", Outcome::Refused, "run-length data ends after 0 of 2 rows" },
    { "bmp/two-colour-planes.bmp", Outcome::Refused, "2 colour planes" },
    { "bmp/zero-height.bmp", Outcome::Refused, "no pixels" },
    // Icons
    { "ico/claims-65535-images.ico", Outcome::Refused, "65535 images, more than the 1024 Tessik reads" },
    // found by fuzzing, blamed for the memory the PNG chunk file below had taken just before
    { "ico/images-of-256-and-48-with-no-planes.ico", Outcome::Drawn },
    { "ico/damaged-png-image.ico", Outcome::Refused, "PNG data cannot be decoded" },
    { "ico/directory-ends-early.ico", Outcome::Refused, "list of images ends early" },
    { "ico/image-size-wraps-around.ico", Outcome::Refused, "image 1 of 1 lies outside it" },
    { "ico/no-images.ico", Outcome::Refused, "holds no images" },
    { "ico/only-image-lies-past-the-end.ico", Outcome::Refused, "image 1 of 1 lies outside it" },
    { "ico/png-image-claims-100000-pixels-a-side.ico", Outcome::Refused,
      "100000 x 100000 pixels, more than Tessik reads" },
    // found by fuzzing: libpng allocated the 1.3 GB the chunk claimed before reading it
    { "ico/png-text-chunk-claims-1.3-gigabytes.ico", Outcome::Refused,
      "the PNG chunk \"tEXt\" claims 1392508965 bytes, 193 are left" },
    // Metafiles: the player stops at a damaged record or draws what it can
    { "wmf/dibbitblt-claims-a-huge-bitmap.wmf", Outcome::Drawn },
    { "wmf/exttextout-dx-and-rect-missing.wmf", Outcome::Drawn },
    { "wmf/flood-fill-everywhere.wmf", Outcome::Drawn },
    { "wmf/flood-fill-repeated-thousands-of-times.wmf", Outcome::Drawn },
    { "wmf/font-face-without-terminator.wmf", Outcome::Drawn },
    { "wmf/object-table-full-churned.wmf", Outcome::Drawn },
    { "wmf/pattern-brush-bitmap16-too-short.wmf", Outcome::Drawn },
    { "wmf/pattern-brush-converted-for-every-shape.wmf", Outcome::Drawn },
    { "wmf/polygon-count-past-the-record.wmf", Outcome::Drawn },
    { "wmf/polypolygon-counts-past-the-record.wmf", Outcome::Drawn },
    { "wmf/polypolygon-edges-across-every-row.wmf", Outcome::Drawn },
    { "wmf/record-of-zero-words.wmf", Outcome::Refused, "record 1 at byte 18 of the Windows metafile is damaged" },
    { "wmf/record-past-the-end.wmf", Outcome::Refused, "runs past the end of the file" },
    { "wmf/region-scans-past-the-record.wmf", Outcome::Drawn },
    { "wmf/restore-without-save.wmf", Outcome::Drawn },
    { "wmf/rle-delta-past-the-bitmap.wmf", Outcome::Drawn },
    { "wmf/scale-extent-by-zero.wmf", Outcome::Drawn },
    { "wmf/select-and-delete-objects-never-made.wmf", Outcome::Drawn },
    { "wmf/stretchdib-claims-a-huge-bitmap.wmf", Outcome::Drawn },
    // found by fuzzing: the first text drawn makes the font system keep memory for good
    // (reported as a leak in GLib, not ours; suppressed in fuzz/lsan.supp)
    { "wmf/text-in-a-face-that-is-not-installed.wmf", Outcome::Drawn },
    { "wmf/textout-longer-than-its-record.wmf", Outcome::Drawn },
    { "wmf/window-extent-of-one-with-huge-coordinates.wmf", Outcome::Drawn },
    // Enhanced metafiles: refused at a damaged header or record or beyond a limit, or drawn
    // leniently, the records that cannot be used skipped
    // found by fuzzing: Qt's region of a polygon reaching far outside the picture kept memory
    { "emf/clip-path-far-outside-the-picture.emf", Outcome::Drawn },
    { "emf/clip-path-far-outside-with-an-unknown-mode.emf", Outcome::Drawn },
    { "emf/clip-region-count-past-the-record.emf", Outcome::Drawn },
    { "emf/emf-plus-record-size-past-the-comment.emf", Outcome::Drawn },
    // found by fuzzing: the text rectangle's right edge was moved one past the largest number
    { "emf/exttextout-rectangle-at-the-largest-coordinate.emf", Outcome::Drawn },
    { "emf/exttextout-spacing-array-past-the-record.emf", Outcome::Drawn },
    { "emf/exttextout-string-past-the-record.emf", Outcome::Drawn },
    { "emf/header-size-past-the-end.emf", Outcome::Refused,
      "the enhanced metafile's header is damaged (it claims to be 100,000 bytes long" },
    // found by fuzzing: the part of the source outside the bitmap was copied, at any size
    { "emf/maskblt-of-a-huge-height.emf", Outcome::Drawn },
    { "emf/maskblt-source-far-outside-its-bitmap.emf", Outcome::Drawn },
    { "emf/object-number-beyond-the-table.emf", Outcome::Refused,
      "record 2 at byte 108 of the enhanced metafile (EMR_CREATEBRUSHINDIRECT) makes object number 70,000" },
    { "emf/only-the-header-start.emf", Outcome::Refused, "the enhanced metafile is truncated" },
    { "emf/path-filled-without-begin.emf", Outcome::Drawn },
    { "emf/polygon-count-past-the-record.emf", Outcome::Drawn },
    { "emf/polypolygon-counts-disagree-with-the-total.emf", Outcome::Drawn },
    { "emf/record-of-four-bytes.emf", Outcome::Refused,
      "record 2 at byte 108 of the enhanced metafile (EMR_RECTANGLE) is damaged" },
    { "emf/record-past-the-end.emf", Outcome::Refused,
      "(EMR_RECTANGLE) runs past the end of the file (it claims 4,000 bytes, 24 are left)" },
    { "emf/restore-without-save.emf", Outcome::Drawn },
    { "emf/saves-nested-too-deep.emf", Outcome::Refused, "nests saved drawing states more than 1024 deep" },
    { "emf/select-and-delete-objects-never-made.emf", Outcome::Drawn },
    { "emf/stretchdibits-bitmap-offset-past-the-record.emf", Outcome::Drawn },
    { "emf/stretchdibits-claims-a-huge-bitmap.emf", Outcome::Drawn },
    // found by fuzzing: a turn under a mapping squashed a million times one way made Qt's glyph
    // cache crash; such a turn is left out
    { "emf/text-turned-by-a-squashed-mapping.emf", Outcome::Drawn },
    { "emf/world-transform-of-infinities.emf", Outcome::Drawn },
    // Files of the wrong kind or name, cut short, or empty
    { "page/empty.bmp", Outcome::Refused, "the file is empty" },
    { "page/gif-with-a-huge-screen-and-no-image.gif", Outcome::Refused, "GIF data cannot be decoded" },
    { "page/html-named-as-a-metafile.wmf", Outcome::Refused, "not a Windows metafile" },
    { "page/jpeg-cut-off-after-its-marker.jpg", Outcome::Refused, "JPEG data cannot be decoded" },
    { "page/png-cut-off-after-its-header.png", Outcome::Refused, "PNG data cannot be decoded" },
    { "page/png-named-as-a-bitmap.bmp", Outcome::Drawn },
    { "page/text-named-as-a-bitmap.bmp", Outcome::Refused, "not a picture Tessik can read" },
    // Ascii picture files
    { "ascii/invalid-utf-8.txt", Outcome::Text },
    { "ascii/markup-and-direction-marks.txt", Outcome::Text },
    { "ascii/nul-bytes-and-lone-returns.txt", Outcome::Text },
    { "ascii/only-line-ends.txt", Outcome::Text },
};

std::string testName(const char *file)
{
    std::string name;
    for (const char *c = file; *c != '\0'; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

bool isValidUtf8(const std::string &text)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)decoder.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    return !decoder.hasError();
}

// A small canvas of `picture`, as the scale box would give for a longer side of about 64.
inputs::CanvasResult smallCanvas(const platform::DecodedPicture &picture, const QString &name)
{
    const QSize natural = picture.size();
    const int percent = std::clamp(6400 / std::max(natural.width(), natural.height()), 1, 999);
    const QSize size = inputs::workingSize(natural, percent);
    return picture.vector ? inputs::playOntoCanvas(*picture.vector, size, name)
                          : inputs::buildCanvas(picture.image, size, name);
}

} // namespace

class BadInputFile : public ::testing::TestWithParam<BadInput>
{
};

TEST_P(BadInputFile, EndsAsListed)
{
    const BadInput &c = GetParam();
    const QString path = testData(QStringLiteral("bad-input/") + QLatin1String(c.file));
    ASSERT_TRUE(QFileInfo::exists(path)) << c.file;
    StringSink sink;

    if (c.outcome == Outcome::Text) {
        const inputs::AsciiText text = inputs::readAsciiText(path);
        ASSERT_TRUE(text.ok()) << text.error.toStdString();
        EXPECT_TRUE(isValidUtf8(text.text));
        const std::vector<uint32_t> pixels(12 * 5, 0x336699);
        PageOptions options;
        options.useAscii = true;
        options.asciiFile = c.file;
        ASSERT_EQ(generatePage(Canvas { 12, 5, pixels.data(), 12 }, options, text.text, sink), RunResult::Written);
        EXPECT_TRUE(isValidUtf8(sink.text));
        return;
    }

    const platform::DecodedPicture picture = platform::decodePicture(path);
    if (c.outcome == Outcome::Refused) {
        ASSERT_FALSE(picture.ok()) << c.file << " decoded as " << picture.image.width() << " x "
                                   << picture.image.height();
        const QString start = QStringLiteral("Cannot read \"%1\": ").arg(QDir::toNativeSeparators(path));
        EXPECT_TRUE(picture.error.startsWith(start)) << picture.error.toStdString();
        EXPECT_TRUE(picture.error.contains(QLatin1String(c.reason))) << picture.error.toStdString();
        return;
    }
    ASSERT_TRUE(picture.ok()) << picture.error.toStdString();
    const inputs::CanvasResult canvas = smallCanvas(picture, path);
    ASSERT_TRUE(canvas.ok()) << canvas.error.toStdString();
    EXPECT_EQ(generatePage(canvas.canvas.view(), PageOptions {}, {}, sink), RunResult::Written);
    // Drawn metafiles are also played well beyond their size, where hostile coordinates and
    // huge bitmaps cost the most.
    if (picture.vector) {
        const QSize big = picture.vector->naturalSize() * 3;
        const inputs::CanvasResult large
            = inputs::playOntoCanvas(*picture.vector, big.boundedTo(QSize(2000, 2000)), path);
        EXPECT_TRUE(large.ok()) << large.error.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, BadInputFile, ::testing::ValuesIn(corpus),
                         [](const auto &row) { return testName(row.param.file); });

// A file added to the corpus without a line above would never be checked.
TEST(BadInputCorpus, EveryFileIsListedAndEveryListedFileIsThere)
{
    const QString root = testData(QStringLiteral("bad-input"));
    std::set<std::string> onDisk;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        onDisk.insert(QDir(root).relativeFilePath(it.next()).toStdString());
    onDisk.erase("README.md");
    std::set<std::string> listed;
    for (const BadInput &c : corpus)
        listed.insert(c.file);
    EXPECT_EQ(onDisk, listed);
}
