// SPDX-License-Identifier: MIT
#include "previewscene.h"

#include "modColor.h"
#include "runmerger.h"

#include <QDir>
#include <QFileInfo>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>

#include <algorithm>
#include <cmath>

namespace tessik::window {

namespace {

// Below this many device pixels a cell, characters are no longer told apart: each cell is drawn
// as a block of its colour, as much of it as the characters' ink covers.
constexpr double SmallestGlyphCell = 3.0;

std::u32string codePoints(const std::string &utf8)
{
    const QString text = QString::fromUtf8(utf8);
    std::u32string result;
    result.reserve(static_cast<size_t>(text.size()));
    for (const char32_t character : text.toUcs4())
        result.push_back(character);
    return result;
}

void appendCharacter(QString &out, char32_t character)
{
    if (QChar::requiresSurrogates(character)) {
        out.append(QChar(QChar::highSurrogate(character)));
        out.append(QChar(QChar::lowSurrogate(character)));
    } else {
        out.append(QChar(static_cast<char16_t>(character)));
    }
}

QColor colorOf(uint32_t value)
{
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

// How much of a cell the ink of `text` in the layout's font covers, 0 to 1.
double inkCoverage(const CellLayout &layout, const QString &text)
{
    const int width = std::max(1, static_cast<int>(std::ceil(layout.cellWidth)));
    const int height = std::max(1, static_cast<int>(std::ceil(layout.rowHeight)));
    QImage cell(width, height, QImage::Format_ARGB32_Premultiplied);
    cell.setDotsPerMeterX(static_cast<int>(std::lround(PreviewDpi / 0.0254)));
    cell.setDotsPerMeterY(cell.dotsPerMeterX());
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
    return alpha / (255.0 * width * height);
}

// Cells smaller than a few device pixels, drawn into the tile's pixels as blocks: every device
// pixel takes the colour of the cell under its centre, over the background by the ink's share.
void drawBlocks(const PreviewScene &scene, QImage &image, QRect tile, double scale, size_t rowBegin, size_t rowEnd)
{
    const CellLayout &layout = scene.layout;
    const int share = static_cast<int>(std::lround(std::min(1.0, scene.coverage * 1.5) * 256));
    for (int dy = 0; dy < image.height(); ++dy) {
        const double pageY = (tile.y() + dy + 0.5) / scale;
        const double rowPosition = std::floor((pageY - CellLayout::Margin) / layout.rowHeight);
        if (rowPosition < static_cast<double>(rowBegin) || rowPosition >= static_cast<double>(rowEnd))
            continue;
        const auto y = static_cast<size_t>(rowPosition);
        const double left
            = layout.rowLeft(static_cast<double>(scene.rowCharacters(y)), scene.bodyWidth, scene.options.center);
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(dy));
        for (int dx = 0; dx < image.width(); ++dx) {
            const double column = std::floor(((tile.x() + dx + 0.5) / scale - left) / layout.cellWidth);
            if (column < 0 || column >= static_cast<double>(scene.columns()))
                continue;
            const auto x = static_cast<size_t>(column);
            if (!scene.inked(x, y))
                continue;
            const uint32_t ink = scene.writtenColor(x, y);
            const QRgb under = line[dx];
            const auto mix = [share](int from, int to) { return from + (((to - from) * share) >> 8); };
            line[dx] = qRgb(mix(qRed(under), static_cast<int>(ink & 0xFF)),
                            mix(qGreen(under), static_cast<int>((ink >> 8) & 0xFF)),
                            mix(qBlue(under), static_cast<int>((ink >> 16) & 0xFF)));
        }
    }
}

} // namespace

bool PreviewScene::inked(size_t x, size_t y) const
{
    if (asciiMode)
        return asciiRepeat != 0 && static_cast<uint64_t>(y) * columns() + x < asciiCharacters.size();
    return static_cast<int64_t>(writtenColor(x, y)) != background && !fill.trimmed().isEmpty();
}

bool PreviewScene::appendCellText(QString &out, size_t x, size_t y) const
{
    if (asciiMode) {
        const uint64_t index = static_cast<uint64_t>(y) * columns() + x;
        if (index >= asciiCharacters.size() || asciiRepeat == 0)
            return false;
        for (int i = 0; i < asciiRepeat; ++i)
            appendCharacter(out, asciiCharacters[index]);
        return true;
    }
    if (static_cast<int64_t>(writtenColor(x, y)) == background) {
        if (layout.blankCellsDrawn)
            out.append(QString(layout.charactersPerCell, QLatin1Char(' ')));
        return false;
    }
    out.append(fill);
    return true;
}

size_t PreviewScene::rowCharacters(size_t y) const
{
    if (!asciiMode)
        return columns() * static_cast<size_t>(fill.size());
    const uint64_t first = static_cast<uint64_t>(y) * columns();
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

void completeScene(PreviewScene &scene)
{
    const PageOptions &options = scene.options;
    scene.fill = QString::fromStdString(options.fill);
    scene.asciiMode = options.asciiInUse();
    const qsizetype fillLength = QString::fromStdString(options.fill).toUcs4().size();
    scene.asciiRepeat = fillLength == 1 || fillLength == 2 ? static_cast<int>(fillLength) : 0;
    if (scene.asciiMode)
        scene.asciiCharacters = codePoints(scene.asciiText);
    scene.background = modColor::colorOfCode(options.backgroundColor);
    // A browser reads the page's colour more leniently than the encoder compares codes.
    const QColor page(QLatin1Char('#') + QString::fromStdString(options.backgroundColor));
    scene.pageColor = page.isValid() ? page : QColor(Qt::white);
    if (options.useBackgroundImage && !options.backgroundImage.empty()) {
        const QString path = QString::fromStdString(options.backgroundImage);
        QImage image(path);
        if (image.isNull() && !options.htmlFile.empty())
            image = QImage(QFileInfo(QString::fromStdString(options.htmlFile)).dir().filePath(path));
        if (!image.isNull())
            scene.backgroundImage = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    scene.coverage
        = inkCoverage(scene.layout, scene.asciiMode ? QStringLiteral("aa").left(scene.asciiRepeat) : scene.fill);
}

QImage renderTile(const PreviewScene &scene, QRect tile, double scale, double ratio)
{
    QImage image(tile.size(), QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(static_cast<int>(std::lround(PreviewDpi / 0.0254)));
    image.setDotsPerMeterY(image.dotsPerMeterX());
    const QRectF page(tile.x() / scale, tile.y() / scale, tile.width() / scale, tile.height() / scale);
    const CellLayout &layout = scene.layout;
    {
        QPainter painter(&image);
        painter.translate(-tile.x(), -tile.y());
        painter.scale(scale, scale);
        painter.fillRect(page, scene.pageColor);
        if (!scene.backgroundImage.isNull())
            painter.fillRect(page, QBrush(scene.backgroundImage));
        if (scene.rows() == 0 || layout.rowHeight <= 0 || layout.cellWidth <= 0)
            return image;

        const auto firstRow
            = static_cast<int64_t>(std::floor((page.top() - CellLayout::Margin) / layout.rowHeight)) - 1;
        const auto lastRow
            = static_cast<int64_t>(std::ceil((page.bottom() - CellLayout::Margin) / layout.rowHeight)) + 1;
        const size_t rowBegin
            = static_cast<size_t>(std::clamp<int64_t>(firstRow, 0, static_cast<int64_t>(scene.rows())));
        const size_t rowEnd = static_cast<size_t>(std::clamp<int64_t>(lastRow, 0, static_cast<int64_t>(scene.rows())));
        const bool legible = layout.cellWidth * scale >= SmallestGlyphCell;
        if (!legible) {
            painter.end();
            drawBlocks(scene, image, tile, scale, rowBegin, rowEnd);
            image.setDevicePixelRatio(ratio);
            return image;
        }
        painter.setFont(layout.font);
        painter.setRenderHint(QPainter::TextAntialiasing);
        // The glyphs are put where a browser puts them, every character one advance of the
        // layout on from the one before; the toolkit's own text layout rounds each advance.
        const QRawFont raw = QRawFont::fromFont(layout.font);
        QList<QPointF> positions;
        QGlyphRun glyphs;
        glyphs.setRawFont(raw);
        glyphs.setUnderline(layout.font.underline());
        glyphs.setStrikeOut(layout.font.strikeOut());
        QString run;
        run.reserve(512);
        for (size_t y = rowBegin; y < rowEnd; ++y) {
            const double left
                = layout.rowLeft(static_cast<double>(scene.rowCharacters(y)), scene.bodyWidth, scene.options.center);
            const auto firstColumn = static_cast<int64_t>(std::floor((page.left() - left) / layout.cellWidth)) - 1;
            const auto lastColumn = static_cast<int64_t>(std::ceil((page.right() - left) / layout.cellWidth)) + 1;
            const size_t begin
                = static_cast<size_t>(std::clamp<int64_t>(firstColumn, 0, static_cast<int64_t>(scene.columns())));
            const size_t end
                = static_cast<size_t>(std::clamp<int64_t>(lastColumn, 0, static_cast<int64_t>(scene.columns())));
            const double top = layout.rowTop(y);
            size_t runStart = begin;
            uint32_t runColor = 0;
            const auto flush = [&](size_t next) {
                if (!run.isEmpty()) {
                    painter.setPen(colorOf(runColor));
                    const QPointF origin(left + static_cast<double>(runStart) * layout.cellWidth,
                                         top + layout.baseline);
                    QList<quint32> indexes = raw.isValid() ? raw.glyphIndexesForString(run) : QList<quint32>();
                    if (!indexes.isEmpty() && !indexes.contains(0u) && indexes.size() == run.size()) {
                        positions.resize(indexes.size());
                        for (qsizetype i = 0; i < indexes.size(); ++i)
                            positions[i] = QPointF(static_cast<double>(i) * layout.advance, 0);
                        glyphs.setGlyphIndexes(indexes);
                        glyphs.setPositions(positions);
                        painter.drawGlyphRun(origin, glyphs);
                    } else {
                        // Characters the face lacks come from another face, as in a browser.
                        painter.drawText(origin, run);
                    }
                    run.clear();
                }
                runStart = next;
            };
            for (size_t x = begin; x < end; ++x) {
                const uint32_t color = scene.writtenColor(x, y);
                if (run.isEmpty()) {
                    runStart = x;
                    runColor = color;
                } else if (color != runColor) {
                    flush(x);
                    runColor = color;
                }
                if (!scene.appendCellText(run, x, y) && !layout.blankCellsDrawn)
                    flush(x + 1);
            }
            flush(end);
        }
    }
    image.setDevicePixelRatio(ratio);
    return image;
}

} // namespace tessik::window
