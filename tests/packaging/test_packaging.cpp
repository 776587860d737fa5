// SPDX-License-Identifier: MIT
// The desktop entry and the AppStream metainfo: what they promise against what the program
// reads and is called, and the freedesktop validators' verdict where they are installed.

#include "choosers.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QMap>
#include <QMimeDatabase>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QXmlStreamReader>

namespace {

const QString AppId = QStringLiteral(TESSIK_APP_ID);

QString desktopEntryPath()
{
    return QStringLiteral(TESSIK_SOURCE_DIR "/packaging/") + AppId + QStringLiteral(".desktop");
}

// The keys of the [Desktop Entry] group.
QMap<QString, QString> desktopEntry()
{
    QMap<QString, QString> keys;
    const QByteArray bytes = tessik::test::fileContents(desktopEntryPath());
    EXPECT_NE(bytes, QByteArray("<unreadable>")) << desktopEntryPath().toStdString();
    bool inEntry = false;
    for (const QString &line : QString::fromUtf8(bytes).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('['))) {
            inEntry = line == QLatin1String("[Desktop Entry]");
        } else if (inEntry && line.contains(QLatin1Char('=')) && !line.startsWith(QLatin1Char('#'))) {
            const qsizetype equals = line.indexOf(QLatin1Char('='));
            keys.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
        }
    }
    return keys;
}

QStringList listValue(const QString &value)
{
    return value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

// The canonical names (aliases resolved) of the MIME types the entry lists.
QSet<QString> canonicalEntryTypes()
{
    QMimeDatabase mime;
    QSet<QString> types;
    for (const QString &name : listValue(desktopEntry().value(QStringLiteral("MimeType"))))
        types.insert(mime.mimeTypeForName(name).name());
    return types;
}

// The file name suffixes the picture chooser offers, and those of the same kinds it reads
// without offering them: .dib bitmaps and .cur cursors.
QStringList pictureSuffixes()
{
    QStringList suffixes { QStringLiteral("dib"), QStringLiteral("cur") };
    for (const tessik::platform::FileFilter &filter : tessik::inputs::chooserDescription(0).filters) {
        static const QRegularExpression pattern(QStringLiteral(R"(\*\.(\w+))"));
        for (const QRegularExpressionMatch &match : pattern.globalMatch(filter.patterns))
            suffixes << match.captured(1);
    }
    return suffixes;
}

TEST(DesktopEntry, StartsTheWindowWithOneFile)
{
    const QMap<QString, QString> entry = desktopEntry();
    EXPECT_EQ(entry.value(QStringLiteral("Type")), QStringLiteral("Application"));
    EXPECT_EQ(entry.value(QStringLiteral("Exec")), QStringLiteral("tessik %f"));
    EXPECT_EQ(entry.value(QStringLiteral("Name")), QStringLiteral("Tessik"));
    EXPECT_FALSE(entry.value(QStringLiteral("Comment")).isEmpty());
    EXPECT_EQ(entry.value(QStringLiteral("Terminal")), QStringLiteral("false"));
    EXPECT_TRUE(listValue(entry.value(QStringLiteral("Categories"))).contains(QStringLiteral("Graphics")));
    // The icon is installed under the application's id (TessikPackaging.cmake).
    EXPECT_EQ(entry.value(QStringLiteral("Icon")), AppId);
}

TEST(DesktopEntry, ListsOnlyMimeTypesTheSharedDatabaseKnows)
{
    QMimeDatabase mime;
    const QStringList listed = listValue(desktopEntry().value(QStringLiteral("MimeType")));
    ASSERT_FALSE(listed.isEmpty());
    for (const QString &name : listed)
        EXPECT_TRUE(mime.mimeTypeForName(name).isValid()) << name.toStdString();
}

TEST(DesktopEntry, CoversEveryPictureKindTheProgramReadsAndNoOther)
{
    QMimeDatabase mime;
    const QSet<QString> listed = canonicalEntryTypes();
    QSet<QString> read;
    for (const QString &suffix : pictureSuffixes()) {
        // The shared database gives *.rle to the Utah RLE format, which Tessik does not read;
        // its run-length bitmaps are image/bmp by content.
        if (suffix == QLatin1String("rle"))
            continue;
        const QString type
            = mime.mimeTypeForFile(QStringLiteral("picture.") + suffix, QMimeDatabase::MatchExtension).name();
        read.insert(type);
        EXPECT_TRUE(listed.contains(type))
            << "*." << suffix.toStdString() << " is " << type.toStdString() << ", not in the desktop entry";
    }
    for (const QString &type : listed)
        EXPECT_TRUE(read.contains(type)) << type.toStdString() << " is no kind of picture Tessik reads";
}

struct Metainfo
{
    QString id;
    QString launchable;
    QString homepage;
    QStringList binaries;
    QStringList mediaTypes;
    QStringList releases;
    int descriptionParagraphs = 0;
    QString error;
};

Metainfo readMetainfo()
{
    Metainfo info;
    const QByteArray bytes = tessik::test::fileContents(QStringLiteral(TESSIK_METAINFO));
    QXmlStreamReader xml(bytes);
    bool inDescription = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == QLatin1String("description"))
            inDescription = false;
        if (!xml.isStartElement())
            continue;
        const auto name = xml.name();
        if (name == QLatin1String("description")) {
            inDescription = true;
        } else if (name == QLatin1String("p") && inDescription) {
            if (xml.readElementText(QXmlStreamReader::IncludeChildElements).simplified().size() > 40)
                ++info.descriptionParagraphs;
        } else if (name == QLatin1String("id")) {
            info.id = xml.readElementText();
        } else if (name == QLatin1String("launchable")) {
            info.launchable = xml.readElementText();
        } else if (name == QLatin1String("url")
                   && xml.attributes().value(QLatin1String("type")) == QLatin1String("homepage")) {
            info.homepage = xml.readElementText();
        } else if (name == QLatin1String("binary")) {
            info.binaries << xml.readElementText();
        } else if (name == QLatin1String("mediatype")) {
            info.mediaTypes << xml.readElementText();
        } else if (name == QLatin1String("release")) {
            info.releases << xml.attributes().value(QLatin1String("version")).toString();
        }
    }
    if (xml.hasError())
        info.error = xml.errorString();
    return info;
}

TEST(Metainfo, DescribesThisProgramAndItsEntry)
{
    const Metainfo info = readMetainfo();
    ASSERT_TRUE(info.error.isEmpty()) << info.error.toStdString();
    EXPECT_EQ(info.id, AppId);
    EXPECT_EQ(info.launchable, QFileInfo(desktopEntryPath()).fileName());
    EXPECT_EQ(info.homepage, QStringLiteral(TESSIK_WEB_PAGE));
    EXPECT_EQ(info.binaries, QStringList({ QStringLiteral("tessik"), QStringLiteral("tessik-cli") }));
    EXPECT_GE(info.descriptionParagraphs, 2);
    // The newest release comes first and is the version being built.
    ASSERT_FALSE(info.releases.isEmpty());
    EXPECT_EQ(info.releases.first(), QStringLiteral(TESSIK_VERSION));
}

TEST(Metainfo, OffersTheMediaTypesOfTheDesktopEntry)
{
    QMimeDatabase mime;
    QSet<QString> offered;
    for (const QString &type : readMetainfo().mediaTypes)
        offered.insert(mime.mimeTypeForName(type).name());
    EXPECT_EQ(offered, canonicalEntryTypes());
}

// Runs a validator on `file` when it is installed; its verdict and words on failure.
void expectValid(const QString &program, QStringList arguments, const QString &file)
{
    const QString found = QStandardPaths::findExecutable(program);
    if (found.isEmpty())
        GTEST_SKIP() << program.toStdString() << " is not installed (scripts/install-deps.sh installs it)";
    QProcess validator;
    validator.setProcessChannelMode(QProcess::MergedChannels);
    validator.start(found, arguments << file);
    ASSERT_TRUE(validator.waitForFinished(60000));
    EXPECT_EQ(validator.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(validator.exitCode(), 0) << validator.readAll().toStdString();
}

TEST(Validators, DesktopEntryIsValid)
{
    expectValid(QStringLiteral("desktop-file-validate"), {}, desktopEntryPath());
}

TEST(Validators, MetainfoIsValid)
{
    expectValid(QStringLiteral("appstreamcli"), { QStringLiteral("validate"), QStringLiteral("--no-net") },
                QStringLiteral(TESSIK_METAINFO));
}

} // namespace
