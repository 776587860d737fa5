// SPDX-License-Identifier: MIT
// The bad-input corpus, tests/data/bad-input/<kind>/: damaged, hostile and misnamed files, each
// named for what it shows, and every input a fuzzer ever found a fault with. Each file is listed
// in badinputcorpus.h with what must become of it: refused with a reason, or read leniently and
// turned into a page. The sanitizer build runs this too, so a file that reads past a buffer fails
// there.

#include "asciitext.h"
#include "badinputcorpus.h"
#include "generationrun.h"
#include "pagesink.h"
#include "picturedecoder.h"
#include "raster/rowdecoder.h"
#include "testsupport.h"
#include "workingpicture.h"

#include <QDir>
#include <QDirIterator>
#include <QStringConverter>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

using namespace tessik;
using namespace tessik::test;

namespace {

bool isValidUtf8(const std::string &text)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)decoder.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    return !decoder.hasError();
}

// A small canvas of `picture`, as the scale box would give for a longer side of about 64.
inputs::CanvasResult smallCanvas(const decoding::DecodedPicture &picture, const QString &name)
{
    const QSize natural = picture.value().size();
    const int percent = std::clamp(6400 / std::max(natural.width(), natural.height()), 1, 999);
    const QSize size = inputs::workingSize(natural, percent);
    return picture.value().vector ? inputs::playOntoCanvas(*picture.value().vector, size, name)
                                  : inputs::buildCanvas(picture.value().image, size, name);
}

// Where a row decoder opens for the file, its rows are the whole-picture decoder's, and it
// fails where that one fails: a page written while its picture is decoded is the page of the
// picture decoded whole.
void expectRowsAsDecodedWhole(const QString &path)
{
    const QByteArray bytes = fileContents(path);
    decoding::DecodeOptions asStored;
    asStored.autoRotate = false;
    const std::unique_ptr<decoding::RowDecoder> rows = decoding::openRowDecoder(bytes, asStored);
    if (!rows)
        return;
    const decoding::DecodedPicture whole = decoding::decodePictureBytes(bytes, path, asStored);
    if (whole.ok()) {
        ASSERT_EQ(rows->size(), whole.value().image.size());
    }
    std::vector<QRgb> line(size_t(rows->size().width()));
    for (int y = 0; y < rows->size().height(); ++y) {
        if (!rows->readRow(line.data())) {
            EXPECT_FALSE(whole.ok()) << "the rows fail at row " << y << " of a picture decoded whole";
            return;
        }
        if (whole.ok()) {
            ASSERT_EQ(std::memcmp(line.data(), whole.value().image.constScanLine(y), line.size() * sizeof(QRgb)), 0)
                << "row " << y;
        }
    }
    EXPECT_TRUE(whole.ok()) << "every row came of a picture refused whole: " << whole.errorMessage().toStdString();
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
        ASSERT_TRUE(text.ok()) << text.errorMessage().toStdString();
        EXPECT_TRUE(isValidUtf8(text.value()));
        const std::vector<uint32_t> pixels(12 * 5, 0x336699);
        PageOptions options;
        options.asciiMode = true;
        ASSERT_EQ(generatePage(Canvas { 12, 5, pixels.data(), 12 }, options, text.value(), sink), RunResult::Written);
        EXPECT_TRUE(isValidUtf8(sink.text));
        return;
    }

    expectRowsAsDecodedWhole(path);
    const decoding::DecodedPicture picture = decoding::decodePicture(path);
    if (c.outcome == Outcome::Refused) {
        ASSERT_FALSE(picture.ok()) << c.file << " decoded as " << picture.value().image.width() << " x "
                                   << picture.value().image.height();
        const QString start = QStringLiteral("Cannot read \"%1\": ").arg(QDir::toNativeSeparators(path));
        EXPECT_TRUE(picture.errorMessage().startsWith(start)) << picture.errorMessage().toStdString();
        EXPECT_TRUE(picture.errorMessage().contains(QLatin1String(c.reason))) << picture.errorMessage().toStdString();
        return;
    }
    ASSERT_TRUE(picture.ok()) << picture.errorMessage().toStdString();
    const inputs::CanvasResult canvas = smallCanvas(picture, path);
    ASSERT_TRUE(canvas.ok()) << canvas.errorMessage().toStdString();
    EXPECT_EQ(generatePage(canvas.value().canvas.view(), PageOptions {}, {}, sink), RunResult::Written);
    // Drawn metafiles are also played well beyond their size, where hostile coordinates and
    // huge bitmaps cost the most.
    if (picture.value().vector) {
        const QSize big = picture.value().vector->naturalSize() * 3;
        const inputs::CanvasResult large
            = inputs::playOntoCanvas(*picture.value().vector, big.boundedTo(QSize(2000, 2000)), path);
        EXPECT_TRUE(large.ok()) << large.errorMessage().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, BadInputFile, ::testing::ValuesIn(BadInputCorpus),
                         [](const auto &row) { return testName(row.param.file); });

// A file added to the corpus without a line in the table would never be checked.
TEST(BadInputCorpus, EveryFileIsListedAndEveryListedFileIsThere)
{
    const QString root = testData(QStringLiteral("bad-input"));
    std::set<std::string> onDisk;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        onDisk.insert(QDir(root).relativeFilePath(it.next()).toStdString());
    onDisk.erase("README.md");
    std::set<std::string> listed;
    for (const BadInput &c : BadInputCorpus)
        listed.insert(c.file);
    EXPECT_EQ(onDisk, listed);
}
