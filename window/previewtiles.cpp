// SPDX-License-Identifier: MIT
#include "previewtiles.h"

#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tessik::window {

namespace {

// Below this many device pixels a cell, characters are no longer told apart: each cell is drawn
// as a block of its colour, as much of it as the characters' ink covers.
constexpr double SmallestGlyphCell = 3.0;

QColor colorOf(uint32_t value)
{
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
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

// Draws an underline (`line`, in page pixels) into the characters' layer under what is drawn
// there already, leaving it out where the characters' ink crosses it and a line's thickness
// around that, as a browser does (its underlines skip the ink of descenders).
void underlineSkippingInk(QImage &ink, const QRectF &line, QRect tile, double scale)
{
    const int thickness = std::max(1, static_cast<int>(std::lround(line.height() * scale)));
    const int top = static_cast<int>(std::lround(line.top() * scale)) - tile.y();
    const int left = std::max(0, static_cast<int>(std::lround(line.left() * scale)) - tile.x());
    const int right = std::min(ink.width(), static_cast<int>(std::lround(line.right() * scale)) - tile.x());
    if (top + thickness <= 0 || top >= ink.height() || left >= right)
        return;
    const int bandTop = std::max(0, top);
    const int bandBottom = std::min(ink.height(), top + thickness);
    std::vector<char> crossed(static_cast<size_t>(ink.width()), 0);
    for (int y = bandTop; y < bandBottom; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(ink.constScanLine(y));
        for (int x = 0; x < ink.width(); ++x) {
            if (qAlpha(row[x]) > 96) {
                for (int near = std::max(0, x - thickness); near <= std::min(ink.width() - 1, x + thickness); ++near)
                    crossed[static_cast<size_t>(near)] = 1;
            }
        }
    }
    for (int y = std::max(0, top); y < std::min(ink.height(), top + thickness); ++y) {
        auto *row = reinterpret_cast<QRgb *>(ink.scanLine(y));
        for (int x = left; x < right; ++x) {
            // The layer's colours are premultiplied: what shows of black beneath adds nothing.
            if (!crossed[static_cast<size_t>(x)])
                row[x] = qRgba(qRed(row[x]), qGreen(row[x]), qBlue(row[x]), 255);
        }
    }
}

} // namespace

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
        // The characters go onto a layer of their own first, where the underlines are put under
        // them, skipping their ink, and then the layer is laid over the background.
        painter.end();
        QImage ink(tile.size(), QImage::Format_ARGB32_Premultiplied);
        ink.setDotsPerMeterX(image.dotsPerMeterX());
        ink.setDotsPerMeterY(image.dotsPerMeterY());
        ink.fill(Qt::transparent);
        QPainter text(&ink);
        text.translate(-tile.x(), -tile.y());
        text.scale(scale, scale);
        text.setFont(layout.font);
        text.setRenderHint(QPainter::TextAntialiasing);
        // The glyphs are put where a browser puts them, every character one advance of the
        // layout on from the one before; the toolkit's own text layout rounds each advance.
        const QRawFont raw = QRawFont::fromFont(layout.font);
        QList<QPointF> positions;
        std::vector<QRectF> underlines;
        QGlyphRun glyphs;
        glyphs.setRawFont(raw);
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
            const double rowWidth = static_cast<double>(scene.rowCharacters(y)) * layout.advance;
            // The strike-out line goes over the characters; the underline (below) under them.
            const auto decorate = [&](double x0, double width, double middle, bool on) {
                if (on && width > 0)
                    text.fillRect(
                        QRectF(x0, std::round(middle - layout.lineThickness / 2), width, layout.lineThickness),
                        Qt::black);
            };
            if (layout.underline && rowWidth > 0) {
                underlines.push_back(
                    QRectF(left, top + layout.baseline + layout.underlineOffset, rowWidth, layout.lineThickness));
            }
            size_t runStart = begin;
            uint32_t runColor = 0;
            const auto flush = [&](size_t next) {
                if (!run.isEmpty()) {
                    text.setPen(colorOf(runColor));
                    const QPointF origin(left + static_cast<double>(runStart) * layout.cellWidth,
                                         top + layout.baseline);
                    QList<quint32> indexes = raw.isValid() ? raw.glyphIndexesForString(run) : QList<quint32>();
                    if (!indexes.isEmpty() && !indexes.contains(0u) && indexes.size() == run.size()) {
                        positions.resize(indexes.size());
                        for (qsizetype i = 0; i < indexes.size(); ++i)
                            positions[i] = QPointF(static_cast<double>(i) * layout.advance, 0);
                        glyphs.setGlyphIndexes(indexes);
                        glyphs.setPositions(positions);
                        text.drawGlyphRun(origin, glyphs);
                    } else {
                        // Characters the face lacks come from another face, as in a browser.
                        text.drawText(origin, run);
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
                if (!scene.appendCellText(run, x, y))
                    flush(x + 1);
            }
            flush(end);
            decorate(left, rowWidth, top + layout.baseline + layout.strikeOffset, layout.strike);
        }
        text.end();
        for (const QRectF &line : underlines)
            underlineSkippingInk(ink, line, tile, scale);
        QPainter(&image).drawImage(0, 0, ink);
    }
    image.setDevicePixelRatio(ratio);
    return image;
}

} // namespace tessik::window
