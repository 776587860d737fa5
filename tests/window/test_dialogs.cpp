// SPDX-License-Identifier: MIT
// The toolkit side of the dialogs that can be checked without a person: the save chooser's
// default suffix, the filter patterns, the faces the font chooser offers.

#include "qtdialogs.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontDatabase>

using namespace tessik::platform;

namespace {

TEST(DefaultSuffix, IsAddedOnlyWithoutAnExtension)
{
    const struct
    {
        const char *path;
        const char *expected;
    } cases[] = {
        { "/web/page", "/web/page.htm" },           { "/web/page.htm", "/web/page.htm" },
        { "/web/page.html", "/web/page.html" },     { "/web/page.txt", "/web/page.txt" },
        { "/web.site/page", "/web.site/page.htm" }, { "", "" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(withDefaultSuffix(QString::fromLatin1(c.path), QStringLiteral("htm")),
                  QString::fromLatin1(c.expected))
            << c.path;
}

TEST(FilterPatterns, SplitAtSemicolons)
{
    EXPECT_EQ(filterPatterns({ QStringLiteral("Pictures"), QStringLiteral("*.bmp;*.wmf; *.rle;*.ico") }),
              (QStringList { "*.bmp", "*.wmf", "*.rle", "*.ico" }));
    EXPECT_EQ(filterPatterns({ QStringLiteral("All"), QStringLiteral("*") }), QStringList { "*" });
}

TEST(FontChooserFaces, AreFixedPitchAndScalableOnly)
{
    const QStringList faces = fixedPitchScalableFaces();
    for (const QString &face : faces) {
        EXPECT_TRUE(QFontDatabase::isFixedPitch(face)) << face.toStdString();
        EXPECT_TRUE(QFontDatabase::isScalable(face)) << face.toStdString();
    }
    // Proportional faces are never offered, nor a name with a foundry or an alias.
    for (const QString &family : QFontDatabase::families()) {
        if (!QFontDatabase::isFixedPitch(family)) {
            EXPECT_FALSE(faces.contains(family)) << family.toStdString();
        }
    }
    for (const QString &face : faces) {
        EXPECT_FALSE(face.contains(QLatin1Char('['))) << face.toStdString();
        EXPECT_FALSE(tessik::platform::isFontAlias(face)) << face.toStdString();
    }
    // A fixed-pitch face that comes with this platform is offered.
    const QString mono = QStringLiteral("DejaVu Sans Mono");
    if (QFontDatabase::families().contains(mono)) {
        EXPECT_TRUE(faces.contains(mono));
    }
}

// The names a browser knows: the foundry the toolkit adds to a family made by two foundries
// goes, fontconfig's generic names go, and each face is offered once.
TEST(FontChooserFaces, OfferPlainFamilyNamesOnly)
{
    EXPECT_EQ(
        tessik::platform::browserFaceNames({ "Nimbus Mono PS [urw]", "Nimbus Mono PS [UKWN]", "Monospace",
                                             "DejaVu Sans Mono", "mono", "Sans Serif", "Courier [Adobe]",
                                             "Liberation Mono", "Font [with] brackets" }),
        QStringList({ "Courier", "DejaVu Sans Mono", "Font [with] brackets", "Liberation Mono", "Nimbus Mono PS" }));
    EXPECT_EQ(tessik::platform::plainFamilyName(QStringLiteral("Nimbus Mono PS [urw]")),
              QStringLiteral("Nimbus Mono PS"));
    EXPECT_EQ(tessik::platform::plainFamilyName(QStringLiteral("[urw]")), QStringLiteral("[urw]"));
}

} // namespace
