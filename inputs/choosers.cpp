// SPDX-License-Identifier: MIT
#include "choosers.h"

#include "asciitext.h"
#include "modColor.h"

#include <QFileInfo>

#include <cassert>

namespace tessik::inputs {

namespace {

// The picture chooser's types: every kind first, so a folder of any pictures shows them all,
// then the classic kinds (bitmaps, metafiles, icons and cursors) together, then each kind alone.
// Every list of the kinds Tessik reads (the help texts, manual pages, help page, README and
// package descriptions) names each kind here; tests/cli/test_formatnames.cpp holds them in step.
QList<platform::FileFilter> pictureFilters()
{
    struct Kind
    {
        const char *description;
        const char *patterns;
    };
    static constexpr Kind kinds[] = {
        { "Picture Files", "*.bmp;*.wmf;*.emf;*.rle;*.ico;*.cur" },
        { "Bitmaps", "*.bmp;*.dib;*.rle" },
        { "Windows and Enhanced Metafiles", "*.wmf;*.emf" },
        { "Icons and Cursors", "*.ico;*.cur" },
        { "PNG Pictures", "*.png" },
        { "JPEG Pictures", "*.jpg;*.jpeg;*.jpe" },
        { "GIF Pictures", "*.gif" },
        { "WebP Pictures", "*.webp" },
        { "TIFF Pictures", "*.tif;*.tiff" },
        { "HEIF Pictures", "*.heic;*.heif;*.hif" },
        { "AVIF Pictures", "*.avif" },
        { "JPEG XL Pictures", "*.jxl" },
        { "TGA Pictures", "*.tga" },
        { "Netpbm Pictures", "*.pnm;*.pbm;*.pgm;*.ppm" },
        { "XPM Pictures", "*.xpm" },
        { "XBM Pictures", "*.xbm" },
        { "SVG Pictures", "*.svg;*.svgz" },
    };
    QStringList every;
    QList<platform::FileFilter> filters;
    for (const Kind &kind : kinds) {
        const QString patterns = QString::fromLatin1(kind.patterns);
        filters.append(
            { QString::fromLatin1(kind.description) + QStringLiteral(" (") + patterns + QLatin1Char(')'), patterns });
        for (const QString &pattern : patterns.split(QLatin1Char(';'))) {
            if (!every.contains(pattern))
                every << pattern;
        }
    }
    const QString all = every.join(QLatin1Char(';'));
    filters.prepend({ QStringLiteral("All Pictures (") + all + QLatin1Char(')'), all });
    return filters;
}

} // namespace

QString suggestedPageName(const QString &pagePath, const QString &picturePath)
{
    if (!pagePath.trimmed().isEmpty())
        return pagePath;
    // Only a picture from a file has a name; a pasted or dropped one shows a description.
    const QFileInfo picture(picturePath);
    if (picturePath.isEmpty() || !picture.isAbsolute())
        return {};
    return picture.completeBaseName() + QStringLiteral(".htm");
}

ChooserDescription chooserDescription(int index)
{
    using platform::FileFilter;
    switch (index) {
    case 0:
        return { ChooserKind::OpenFile, QStringLiteral("Tessik - Open Picture"), pictureFilters(), {} };
    case 1:
        return { ChooserKind::SaveFile,
                 QStringLiteral("Tessik - Save Html"),
                 { FileFilter { QStringLiteral("Html Files (*.htm;*.html)"), QStringLiteral("*.htm;*.html") } },
                 QStringLiteral("htm") };
    case 2:
        return { ChooserKind::Color, {}, {}, {} };
    case 3:
        return { ChooserKind::Font, {}, {}, {} };
    case 4:
        return { ChooserKind::OpenFile,
                 QStringLiteral("Tessik - Background Image"),
                 { FileFilter { QStringLiteral("All Files (*.*)"), QStringLiteral("*") } },
                 {} };
    case 5:
        return { ChooserKind::OpenFile,
                 QStringLiteral("Tessik - Ascii Picture"),
                 { FileFilter { QStringLiteral("Ascii Text Files (*.txt)"), QStringLiteral("*.txt") } },
                 {} };
    default:
        assert(!"one of the six choosers");
        return {};
    }
}

Choosers::Choosers(InputHost &host, Dialogs dialogs)
    : m_host(host)
    , m_dialogs(dialogs)
{
}

void Choosers::open(int index)
{
    assert(index >= 0 && index < ChooserCount && "one of the six choosers");
    const ChooserDescription chooser = chooserDescription(index);
    switch (chooser.kind) {
    case ChooserKind::OpenFile:
    case ChooserKind::SaveFile: {
        const std::optional<QString> path = chooser.kind == ChooserKind::SaveFile
            ? m_dialogs.files.saveFile(
                chooser.title, chooser.filters, chooser.defaultSuffix,
                suggestedPageName(m_host.fieldText(Field::HtmlFile), m_host.fieldText(Field::PictureFile)))
            : m_dialogs.files.openFile(chooser.title, chooser.filters);
        if (!path || path->trimmed().isEmpty())
            return;
        const QString chosen = path->trimmed();
        switch (index) {
        case 0:
            acceptPicture(chosen);
            break;
        case 1:
            m_host.setFieldText(Field::HtmlFile, chosen);
            break;
        case 4:
            m_host.setFieldText(Field::BackgroundImage, chosen);
            break;
        case 5:
            m_asciiFileBefore = m_host.fieldText(Field::AsciiFile);
            m_host.setFieldText(Field::AsciiFile, chosen);
            if (m_asciiChosen)
                m_asciiChosen();
            else
                loadAsciiText();
            break;
        default:
            break;
        }
        return;
    }
    case ChooserKind::Color:
        // The chooser starts at black, whatever colour was chosen before.
        if (const std::optional<uint32_t> color = m_dialogs.colors.chooseColor(0)) {
            m_host.setSwatchColor(*color);
            m_host.setFieldText(Field::BackgroundColor,
                                QString::fromStdString(modColor::HexColor(static_cast<int32_t>(*color & 0xFFFFFF))));
        }
        return;
    case ChooserKind::Font: {
        // Cancelling gives the page back the browser's own face.
        // The page names the face as a browser knows it, without a foundry.
        const std::optional<QString> face = m_dialogs.fonts.chooseFace();
        const QString plain = face ? platform::plainFamilyName(*face) : QString();
        m_host.setFieldText(Field::FontFace, plain.isEmpty() ? BrowserDefault : plain);
        return;
    }
    }
}

void Choosers::acceptPicture(const QString &path)
{
    const decoding::Result<void> loaded = m_host.loadPicture(path);
    if (!loaded.ok())
        m_dialogs.messages.showWarning(ErrorTitle, loaded.failure().message());
}

void Choosers::loadAsciiText()
{
    AsciiText ascii = readAsciiText(m_host.fieldText(Field::AsciiFile));
    if (!ascii.ok()) {
        // The box goes back to the file whose text is still in use.
        m_host.setFieldText(Field::AsciiFile, m_asciiFileBefore);
        m_dialogs.messages.showWarning(ErrorTitle, ascii.failure().message());
        return;
    }
    m_asciiFileBefore = m_host.fieldText(Field::AsciiFile);
    m_host.setAsciiText(std::move(ascii).value());
}

} // namespace tessik::inputs
