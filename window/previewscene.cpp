// SPDX-License-Identifier: MIT
#include "previewscene.h"

#include "modColor.h"
#include "picturedecoder.h"
#include "runmerger.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tessik::window {

namespace {

// A vector background is drawn at its own size, at most this many pixels a side.
constexpr int MaxVectorBackground = 2048;

// Gives one element to each character, so that a cell's number can index the text directly. A
// character outside the basic plane takes two units in a QString but one element here.
std::u32string codePoints(const std::string &utf8)
{
    const QString text = QString::fromUtf8(utf8);
    std::u32string result;
    result.reserve(static_cast<size_t>(text.size()));
    for (const char32_t character : text.toUcs4())
        result.push_back(character);
    return result;
}

// Characters above U+FFFF need two UTF-16 units: U+1F600 is appended as D83D DE00.
void appendCharacter(QString &out, char32_t character)
{
    if (QChar::requiresSurrogates(character)) {
        out.append(QChar(QChar::highSurrogate(character)));
        out.append(QChar(QChar::lowSurrogate(character)));
    } else {
        out.append(QChar(static_cast<char16_t>(character)));
    }
}

// How much of a cell the ink of `text` in the layout's font covers, 0 to 1.
double inkCoverage(const CellLayout &layout, const QString &text)
{
    // Rounded up and kept to at least 1, so the image is never empty and the division at the end
    // never by zero.
    const int width = std::max(1, static_cast<int>(std::ceil(layout.cellWidth)));
    const int height = std::max(1, static_cast<int>(std::ceil(layout.rowHeight)));
    QImage cell(width, height, QImage::Format_ARGB32_Premultiplied);
    // The font is sized in points, so the image must claim 96 dots per inch (3780 per metre) for
    // 9.75 points to come out as 13 pixels.
    cell.setDotsPerMeterX(static_cast<int>(std::lround(PreviewDpi / 0.0254)));
    cell.setDotsPerMeterY(cell.dotsPerMeterX());
    // A new QImage holds undefined pixels, which would be counted as ink.
    cell.fill(Qt::transparent);
    {
        QPainter painter(&cell);
        painter.setFont(layout.font);
        painter.setPen(Qt::white);
        painter.drawText(QPointF(0, layout.baseline), text);
    }
    double alpha = 0;
    for (int y = 0; y < height; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(cell.constScanLine(y));
        for (int x = 0; x < width; ++x)
            alpha += qAlpha(line[x]);
    }
    // The mean alpha: in a cell of 16 by 16 pixels, a sum of 16320 gives 16320 / 65280 = 0.25.
    return alpha / (255.0 * width * height);
}

} // namespace

bool PreviewScene::inked(size_t x, size_t y) const
{
    if (asciiMode)
        return asciiRepeat != 0 && static_cast<uint64_t>(y) * columns() + x < asciiCharacters.size();
    // The colour is widened to 64 bits before comparing, so a background of -1 equals no colour
    // and blanks no cell. A fill of spaces alone has no ink on any colour.
    return static_cast<int64_t>(writtenColor(x, y)) != background && !fill.trimmed().isEmpty();
}

bool PreviewScene::appendCellText(QString &out, size_t x, size_t y) const
{
    if (asciiMode) {
        // The ascii text runs on from row to row: with 80 columns, cell (5, 2) takes character
        // 165, and is blank if the text has 165 characters or fewer.
        const uint64_t index = static_cast<uint64_t>(y) * columns() + x;
        if (index >= asciiCharacters.size() || asciiRepeat == 0)
            return false;
        for (int i = 0; i < asciiRepeat; ++i)
            appendCharacter(out, asciiCharacters[index]);
        return true;
    }
    // On false, renderTile draws the run gathered so far and starts again at the next column,
    // which leaves this cell's gap in place.
    if (static_cast<int64_t>(writtenColor(x, y)) == background)
        return false;
    out.append(fill);
    return true;
}

size_t PreviewScene::rowCharacters(size_t y) const
{
    // Cells blanked by the background count too, so every row has the same width and centring
    // keeps the columns aligned.
    if (!asciiMode)
        return columns() * static_cast<size_t>(fill.size());
    const uint64_t first = static_cast<uint64_t>(y) * columns();
    // With 80 columns and 200 characters, row 2 starts at 160 and holds 40. Row 3 would start at
    // 240, past the end; the comparison comes first because the unsigned subtraction would wrap.
    const uint64_t written
        = asciiCharacters.size() > first ? std::min<uint64_t>(asciiCharacters.size() - first, columns()) : 0;
    return static_cast<size_t>(written) * static_cast<size_t>(asciiRepeat);
}

const uint32_t *PreviewScene::mergedRow(size_t y) const
{
    std::vector<uint32_t> &row = mergedRows[y];
    if (row.empty()) {
        row.resize(columns());
        merger->mergeRow(canvas->view().row(y), columns(), y, row.data());
    }
    return row.data();
}

QImage backgroundImageOf(const PageOptions &options, const QString &pageFile)
{
    if (!options.useBackgroundImage || options.backgroundImage.empty())
        return {};
    // Read by the program's own decoders, held to their limits like any picture; a path the
    // page names relative to itself is looked for beside the page.
    QString path = QString::fromStdString(options.backgroundImage);
    // While the page has no file, there is no folder to look in and the path is used as given.
    if (QFileInfo(path).isRelative() && !pageFile.isEmpty())
        path = QFileInfo(pageFile).dir().filePath(path);
    const decoding::DecodedPicture decoded = decoding::decodePicture(path);
    if (!decoded.ok())
        return {};
    const decoding::Picture &picture = decoded.value();
    if (picture.vector) {
        const QSize size = picture.size().boundedTo(QSize(MaxVectorBackground, MaxVectorBackground));
        if (size.isEmpty())
            return {};
        QImage drawn(size, QImage::Format_ARGB32_Premultiplied);
        // Left transparent where the drawing puts nothing, so the page's colour, painted first,
        // shows through.
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        picture.vector->draw(painter, size);
        return drawn;
    }
    return picture.image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Needs the options, layout and ascii text already set. The coverage is worked out last, as it
// depends on the fill, the mode and the repeat count set before it.
void completeScene(PreviewScene &scene)
{
    const PageOptions &options = scene.options;
    scene.fill = QString::fromStdString(options.fill);
    scene.asciiMode = options.asciiMode;
    const qsizetype fillLength = QString::fromStdString(options.fill).toUcs4().size();
    // The repeat count is the fill's length in characters: a fill of one writes each ascii
    // character once, one of two twice. Any other length gives 0, and the ascii cells then stay
    // blank.
    scene.asciiRepeat = fillLength == 1 || fillLength == 2 ? static_cast<int>(fillLength) : 0;
    if (scene.asciiMode)
        scene.asciiCharacters = codePoints(scene.asciiText);
    scene.background = modColor::colorOfCode(options.backgroundColor);
    // A browser reads the page's colour more leniently than the encoder compares codes.
    const QColor page(QLatin1Char('#') + QString::fromStdString(options.backgroundColor));
    // A code that QColor cannot read gives a white page.
    scene.pageColor = page.isValid() ? page : QColor(Qt::white);
    // In ascii mode the letter a, repeated as often as the cell's character, serves as the sample
    // for all cells, so drawBlocks shades them alike whatever characters they hold.
    scene.coverage
        = inkCoverage(scene.layout, scene.asciiMode ? QStringLiteral("aa").left(scene.asciiRepeat) : scene.fill);
}

} // namespace tessik::window
