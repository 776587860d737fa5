// SPDX-License-Identifier: MIT
// Decoding the real bitmaps, icons and cursors of the shared fixtures: every one with a
// reference picture must match it, the damaged ones must be refused with a reason, and none
// may crash (the sanitizer build runs these too).

#include "bytebuilders.h"
#include "decodingsupport.h"
#include "picturedecoder.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSet>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

using tessik::decoding::DecodedPicture;
using tessik::decoding::decodePicture;
using tessik::test::fixture;

namespace {

std::string testName(const QString &text)
{
    std::string name;
    for (const QChar c : text)
        name += c.isLetterOrNumber() && c.unicode() < 128 ? char(c.unicode()) : '_';
    return name;
}

// ---------------------------------------------------------------------------------------------
// Pictures with references

struct ReferenceCase
{
    QString picture; // relative to the fixtures folder
    QStringList references; // relative to reference/; any one is right
    QString source; // who made the references
};

void PrintTo(const ReferenceCase &c, std::ostream *out)
{
    *out << c.picture.toStdString() << " (" << c.source.toStdString() << ")";
}

std::vector<ReferenceCase> readReferenceMap()
{
    std::vector<ReferenceCase> cases;
    QFile map(fixture(QStringLiteral("reference/map.tsv")));
    if (!map.open(QIODevice::ReadOnly | QIODevice::Text))
        return cases;
    while (!map.atEnd()) {
        const QString line = QString::fromUtf8(map.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList columns = line.split(QLatin1Char('\t'));
        if (columns.size() < 2)
            continue;
        const QString &picture = columns[0];
        if (!picture.startsWith(QLatin1String("bmp/")) && !picture.startsWith(QLatin1String("ico/")))
            continue;
        cases.push_back({ picture, columns[1].split(QLatin1Char(' '), Qt::SkipEmptyParts),
                          columns.size() > 2 ? columns[2] : QString() });
    }
    return cases;
}

const std::vector<ReferenceCase> &referenceCases()
{
    static const std::vector<ReferenceCase> cases = readReferenceMap();
    return cases;
}

// Pictures with a reference that we refuse on purpose, with a word the reason must contain.
const std::map<QString, QString> &refusedOnPurpose()
{
    static const std::map<QString, QString> refused = {
        // OS/2 Huffman 1D (fax) compression: nobody writes it any more.
        { QStringLiteral("bmp/bmpsuite-q-pal1huffmsb.bmp"), QStringLiteral("Huffman") },
    };
    return refused;
}

bool isSecondOpinion(const ReferenceCase &c)
{
    return c.source.startsWith(QLatin1String("image-rs"));
}

// Rows whose reference we knowingly do not match, and why. Each of these pictures has a row
// from the other source whose reference it does match.
const char *knownDifference(const ReferenceCase &c)
{
    static const char *const otherWidening
        = "image-rs widens channels of more or less than 8 bits differently (the BMP Suite row checks "
          "v * 255 / (2^n - 1))";
    static const std::map<std::pair<QString, bool>, const char *> differences = {
        { { QStringLiteral("bmp/bmpsuite-q-rgb24prof2.bmp"), false },
          "its colours are meant to be read through the ICC profile in the file, which Tessik does not "
          "apply (like most readers; the image-rs row checks the pixels as stored)" },
        { { QStringLiteral("bmp/bmpsuite-q-rgb32-111110.bmp"), true }, otherWidening },
        { { QStringLiteral("bmp/bmpsuite-q-rgba16-1924.bmp"), true }, otherWidening },
        { { QStringLiteral("bmp/bmpsuite-q-rgba32-61754.bmp"), true }, otherWidening },
    };
    const auto found = differences.find({ c.picture, isSecondOpinion(c) });
    return found == differences.end() ? nullptr : found->second;
}

// How far a channel may be from the reference's. 0 except where the reference cannot be
// reached exactly: in rgb32-111110 two of the 11-bit values (357 and 1690, i.e. 44.47 and
// 210.53 in 8 bits) are rounded the other way by the BMP Suite's picture.
int channelTolerance(const ReferenceCase &c)
{
    return c.picture == QLatin1String("bmp/bmpsuite-q-rgb32-111110.bmp") && !isSecondOpinion(c) ? 1 : 0;
}

bool near(int a, int b, int tolerance)
{
    return std::abs(a - b) <= tolerance;
}

// Compares ARGB values; where the reference is fully transparent only the alpha counts.
::testing::AssertionResult sameImage(const QImage &actual, const QImage &expected, int tolerance)
{
    if (actual.size() != expected.size()) {
        return ::testing::AssertionFailure() << "size " << actual.width() << "x" << actual.height() << ", reference "
                                             << expected.width() << "x" << expected.height();
    }
    qint64 differing = 0;
    QString first;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb want = expected.pixel(x, y);
            const QRgb got = actual.pixel(x, y);
            const bool same = qAlpha(want) == 0 ? qAlpha(got) == 0
                                                : qAlpha(got) == qAlpha(want) && near(qRed(got), qRed(want), tolerance)
                    && near(qGreen(got), qGreen(want), tolerance) && near(qBlue(got), qBlue(want), tolerance);
            if (!same && differing++ == 0) {
                first = QStringLiteral("first at (%1, %2): %3, reference %4")
                            .arg(x)
                            .arg(y)
                            .arg(got, 8, 16, QLatin1Char('0'))
                            .arg(want, 8, 16, QLatin1Char('0'));
            }
        }
    }
    if (differing == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differing << " pixels differ, " << first.toStdString();
}

class ReferencePicture : public tessik::test::CorpusTestWithParam<ReferenceCase>
{
};

TEST_P(ReferencePicture, DecodesLikeOneOfItsReferences)
{
    const ReferenceCase &c = GetParam();
    const DecodedPicture decoded = decodePicture(fixture(c.picture));

    const auto refusal = refusedOnPurpose().find(c.picture);
    if (refusal != refusedOnPurpose().end()) {
        EXPECT_FALSE(decoded.ok());
        EXPECT_TRUE(decoded.errorMessage().contains(refusal->second)) << decoded.errorMessage().toStdString();
        return;
    }

    ASSERT_TRUE(decoded.ok()) << decoded.errorMessage().toStdString();
    EXPECT_EQ(decoded.value().image.format(), QImage::Format_ARGB32);
    if (const char *why = knownDifference(c))
        GTEST_SKIP() << "not compared: " << why;

    std::string differences;
    for (const QString &reference : c.references) {
        const QImage expected
            = QImage(fixture(QStringLiteral("reference/") + reference)).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(expected.isNull()) << "cannot load reference " << reference.toStdString();
        const ::testing::AssertionResult result = sameImage(decoded.value().image, expected, channelTolerance(c));
        if (result)
            return;
        differences += "\n  " + reference.toStdString() + ": " + result.message();
    }
    ADD_FAILURE() << "matches none of the references:" << differences;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ReferencePicture,
                         ::testing::ValuesIn(tessik::test::casesOrPlaceholder(
                             referenceCases(), { QString::fromLatin1(tessik::test::missingCorpusCase), {}, {} })),
                         [](const ::testing::TestParamInfo<ReferenceCase> &row) {
                             // A picture may be listed twice, with references from two sources.
                             return testName(QFileInfo(row.param.picture).fileName())
                                 + (isSecondOpinion(row.param) ? "_imagers" : "");
                         });

TEST(ReferenceMap, ListsTheBitmapsAndIcons)
{
    // Guards the table above against a moved or incomplete corpus.
    TESSIK_SKIP_WITHOUT_FIXTURES();
    EXPECT_GE(referenceCases().size(), 120u);
}

// ---------------------------------------------------------------------------------------------
// Files that must be refused

struct RefusalCase
{
    QString file;
    QString reasonFragment; // a part of the reason the message must give
};

// Every bad file, with what its message must say.
const std::vector<RefusalCase> &refusalCases()
{
    static const std::vector<RefusalCase> cases = [] {
        std::vector<RefusalCase> list = {
            { QStringLiteral("bmp/bmpsuite-b-badbitcount.bmp"), QStringLiteral("30000 bits a pixel") },
            { QStringLiteral("bmp/bmpsuite-b-badheadersize.bmp"), QStringLiteral("unknown size (66 bytes)") },
            { QStringLiteral("bmp/bmpsuite-b-badpalettesize.bmp"), QStringLiteral("palette of 305402420 colours") },
            { QStringLiteral("bmp/bmpsuite-b-badplanes.bmp"), QStringLiteral("30000 colour planes") },
            { QStringLiteral("bmp/bmpsuite-b-badrle.bmp"), QStringLiteral("past the end of row") },
            { QStringLiteral("bmp/bmpsuite-b-badrle4.bmp"), QStringLiteral("past the end of row") },
            { QStringLiteral("bmp/bmpsuite-b-badrle4bis.bmp"), QStringLiteral("past the edge") },
            { QStringLiteral("bmp/bmpsuite-b-badrle4ter.bmp"), QStringLiteral("past the edge") },
            { QStringLiteral("bmp/bmpsuite-b-badrlebis.bmp"), QStringLiteral("past the edge") },
            { QStringLiteral("bmp/bmpsuite-b-badrleter.bmp"), QStringLiteral("past the edge") },
            { QStringLiteral("bmp/bmpsuite-b-badwidth.bmp"), QStringLiteral("negative width") },
            { QStringLiteral("bmp/bmpsuite-b-reallybig.bmp"), QStringLiteral("at most 32768 pixels a side") },
            { QStringLiteral("bmp/bmpsuite-b-rletopdown.bmp"), QStringLiteral("top-down") },
            { QStringLiteral("bmp/bmpsuite-b-shortfile.bmp"), QStringLiteral("truncated") },
            { QStringLiteral("bmp/imagers-bad-Bad_clrsUsed.bmp"), QStringLiteral("palette of 4278190086 colours") },
            { QStringLiteral("bmp/imagers-bad-Bad_height.bmp"), QStringLiteral("at most 32768 pixels a side") },
            { QStringLiteral("bmp/imagers-bad-Bad_width.bmp"), QStringLiteral("at most 32768 pixels a side") },
            { QStringLiteral("bmp/imagers-bad-Bad_unusual_extend_buffer_usage.bmp"),
              QStringLiteral("run-length data runs past") },
            { QStringLiteral("ico/imagers-bad-Bad_smile-incorrect-image-length.ico"), QStringLiteral("truncated") },
            { QStringLiteral("bmp/imagemagick-input.rle"), QStringLiteral("Utah RLE") },
            { QStringLiteral("ico/pillow-no_cursors.cur"), QStringLiteral("holds no images") },
            { QStringLiteral("ico/pillow-decompression_bomb.ico"), QStringLiteral("at most 32768 pixels a side") },
            { QStringLiteral("ico/imagers-regression-crash-981fee302fe0fc543ee48292cc3d6ace7e97e633.ico"),
              QStringLiteral("outside") },
        };
        // Windows and enhanced metafiles are decoded (tests/wmf, tests/emf).
        return list;
    }();
    return cases;
}

void PrintTo(const RefusalCase &c, std::ostream *out)
{
    *out << c.file.toStdString();
}

class RefusedFile : public tessik::test::CorpusTestWithParam<RefusalCase>
{
};

TEST_P(RefusedFile, IsRefusedWithAMessageNamingIt)
{
    const RefusalCase &c = GetParam();
    const QString path = fixture(c.file);
    ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    const DecodedPicture decoded = decodePicture(path);
    ASSERT_FALSE(decoded.ok());
    const std::string message = decoded.errorMessage().toStdString();
    EXPECT_TRUE(
        decoded.errorMessage().startsWith(QStringLiteral("Cannot read \"%1\": ").arg(QDir::toNativeSeparators(path))))
        << message;
    EXPECT_TRUE(decoded.errorMessage().contains(c.reasonFragment)) << message;
    EXPECT_TRUE(decoded.errorMessage().endsWith(QLatin1Char('.'))) << message;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RefusedFile, ::testing::ValuesIn(refusalCases()),
                         [](const ::testing::TestParamInfo<RefusalCase> &row) {
                             return testName(QFileInfo(row.param.file).fileName());
                         });

// Damaged only in fields that do not change the pixels (the file size, the pixel data's size,
// the resolution): decoded as if the fields were right, since the pixels are all there.
struct LenientCase
{
    QString file;
    QString reference; // relative to reference/
};

void PrintTo(const LenientCase &c, std::ostream *out)
{
    *out << c.file.toStdString();
}

const std::vector<LenientCase> &lenientCases()
{
    static const std::vector<LenientCase> cases = {
        { QStringLiteral("bmp/bmpsuite-b-badbitssize.bmp"), QStringLiteral("bmpsuite/pal1.png") },
        { QStringLiteral("bmp/bmpsuite-b-baddens1.bmp"), QStringLiteral("bmpsuite/pal1.png") },
        { QStringLiteral("bmp/bmpsuite-b-baddens2.bmp"), QStringLiteral("bmpsuite/pal1.png") },
        { QStringLiteral("bmp/bmpsuite-b-badfilesize.bmp"), QStringLiteral("bmpsuite/pal1.png") },
    };
    return cases;
}

class LenientFile : public tessik::test::CorpusTestWithParam<LenientCase>
{
};

TEST_P(LenientFile, DecodesAsIfTheFieldsWereRight)
{
    const LenientCase &c = GetParam();
    const DecodedPicture decoded = decodePicture(fixture(c.file));
    ASSERT_TRUE(decoded.ok()) << decoded.errorMessage().toStdString();
    const QImage expected
        = QImage(fixture(QStringLiteral("reference/") + c.reference)).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(expected.isNull());
    EXPECT_TRUE(sameImage(decoded.value().image, expected, 0));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, LenientFile, ::testing::ValuesIn(lenientCases()),
                         [](const ::testing::TestParamInfo<LenientCase> &row) {
                             return testName(QFileInfo(row.param.file).fileName());
                         });

TEST(RefusedFiles, CoverEveryBadBitmapWithoutAReference)
{
    TESSIK_SKIP_WITHOUT_FIXTURES();
    QSet<QString> referenced;
    for (const ReferenceCase &c : referenceCases())
        referenced.insert(c.picture);
    QSet<QString> listed;
    for (const RefusalCase &c : refusalCases())
        listed.insert(c.file);
    for (const LenientCase &c : lenientCases())
        listed.insert(c.file);
    const QStringList bad
        = QDir(fixture(QStringLiteral("bmp"))).entryList({ QStringLiteral("bmpsuite-b-*") }, QDir::Files);
    ASSERT_FALSE(bad.isEmpty());
    for (const QString &name : bad) {
        const QString file = QStringLiteral("bmp/") + name;
        EXPECT_TRUE(referenced.contains(file) || listed.contains(file)) << file.toStdString();
    }
}

// ---------------------------------------------------------------------------------------------
// Every bitmap, icon and cursor: decodes to a sane picture or fails with a reason.

QStringList everyBitmapAndIcon()
{
    QStringList files;
    for (const QString &folder : { QStringLiteral("bmp"), QStringLiteral("ico") }) {
        for (const QString &name : QDir(fixture(folder)).entryList(QDir::Files, QDir::Name))
            files << folder + QLatin1Char('/') + name;
    }
    return files;
}

class AnyFixture : public tessik::test::CorpusTestWithParam<QString>
{
};

TEST_P(AnyFixture, DecodesOrFailsCleanly)
{
    const QString path = fixture(GetParam());
    const DecodedPicture decoded = decodePicture(path);
    if (decoded.ok()) {
        EXPECT_EQ(decoded.value().image.format(), QImage::Format_ARGB32);
        EXPECT_LE(decoded.value().image.width(), tessik::decoding::maxPictureSide);
        EXPECT_LE(decoded.value().image.height(), tessik::decoding::maxPictureSide);
    } else {
        EXPECT_TRUE(decoded.errorMessage().contains(QDir::toNativeSeparators(path)))
            << decoded.errorMessage().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, AnyFixture,
    ::testing::ValuesIn(tessik::test::casesOrPlaceholder(everyBitmapAndIcon(),
                                                         QString::fromLatin1(tessik::test::missingCorpusCase))),
    [](const ::testing::TestParamInfo<QString> &row) { return testName(QFileInfo(row.param).fileName()); });

} // namespace
