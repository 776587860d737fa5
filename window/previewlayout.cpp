// SPDX-License-Identifier: MIT
#include "previewlayout.h"

#include <QFontMetricsF>
#include <QImage>
#include <QRawFont>

#include <algorithm>
#include <array>
#include <cmath>

namespace tessik::window {

namespace {

// A browser lines text up on its layout unit, 1/64 of a pixel; a line box's height is rounded
// to it.
double layoutUnitRound(double pixels)
{
    return std::round(pixels * 64.0) / 64.0;
}

// A character's advance at `pixels` from the face's design units, unrounded, as a browser
// measures 1ch; the toolkit's own metrics round it to 1/64 pixel.
double designAdvance(const QFont &font, QChar character, double pixels)
{
    QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid() || raw.unitsPerEm() <= 0)
        return 0;
    raw.setPixelSize(raw.unitsPerEm());
    const QList<quint32> glyphs = raw.glyphIndexesForString(QString(character));
    if (glyphs.isEmpty() || glyphs.front() == 0)
        return 0;
    const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics);
    return advances.isEmpty() ? 0 : advances.front().x() * pixels / raw.unitsPerEm();
}

} // namespace

double fontTagPixels(int size, bool namedFace)
{
    // The keyword sizes x-small to xx-large a browser gives the font tag's numbers 1 to 7, for
    // a medium size of 13 pixels (the fixed-pitch default) and of 16 (any named face).
    static constexpr std::array<double, 7> Fixed = { 9, 10, 13, 16, 19, 26, 36 };
    static constexpr std::array<double, 7> Named = { 10, 13, 16, 18, 24, 32, 48 };
    const size_t index = static_cast<size_t>(std::clamp(size, 1, 7) - 1);
    return namedFace ? Named[index] : Fixed[index];
}

double CellLayout::rowLeft(double rowCharacters, double bodyWidth, bool centred) const
{
    if (!centred)
        return Margin;
    const double width = rowCharacters * advance;
    return Margin + std::max(0.0, (bodyWidth - width) / 2);
}

CellLayout cellLayout(const PageOptions &options)
{
    CellLayout layout;
    const bool named = options.fontFace != BrowserDefaultFace && !options.fontFace.empty();
    double pixels = fontTagPixels(std::atoi(options.fontSize.c_str()), named);
    if (options.large)
        pixels *= 1.2;
    if (options.small)
        pixels /= 1.2;
    if (options.subscript || options.superscript)
        pixels /= 1.2;
    layout.fontPixels = pixels;

    QFont font;
    font.setFamilies({ named ? QString::fromStdString(options.fontFace) : QStringLiteral("monospace") });
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    // The desktop's font settings hint glyphs only vertically; a browser renderer does so at
    // whole pixel sizes and draws the others unhinted.
    font.setHintingPreference(pixels == std::floor(pixels) ? QFont::PreferVerticalHinting : QFont::PreferNoHinting);
    font.setKerning(false);
    font.setPointSizeF(pixels * 72.0 / PreviewDpi);
    font.setBold(options.bold);
    font.setItalic(options.italic);
    layout.font = font;
    layout.underline = options.underline;
    layout.strike = options.strike;

    // Metrics for a 96-dpi device, whatever the screen.
    QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
    device.setDotsPerMeterX(static_cast<int>(std::lround(PreviewDpi / 0.0254)));
    device.setDotsPerMeterY(device.dotsPerMeterX());
    const QFontMetricsF metrics(font, &device);
    layout.advance = designAdvance(font, QLatin1Char('0'), pixels);
    if (layout.advance <= 0)
        layout.advance = metrics.horizontalAdvance(QLatin1Char('0'));
    const size_t fillCharacters = characterCount(options.fill);
    layout.charactersPerCell = static_cast<int>(std::clamp<size_t>(fillCharacters, 1, 2));
    layout.cellWidth = layout.advance * layout.charactersPerCell;
    layout.rowHeight = layoutUnitRound(2 * layout.advance);
    // A browser rounds the ascent and descent to whole pixels and shares what is left of the
    // line height above and below them.
    const double ascent = std::round(metrics.ascent());
    const double descent = std::round(metrics.descent());
    // A browser draws the lines whole pixels thick, at the face's own underline and strike-out
    // positions: the underline's top at least a pixel below the baseline, the strike-out
    // line centred on its position.
    layout.lineThickness = std::max(1.0, std::round(metrics.lineWidth()));
    layout.underlineOffset = std::max(1.0, std::round(metrics.underlinePos()));
    layout.strikeOffset = -std::round(metrics.strikeOutPos());
    layout.baseline = std::floor((layout.rowHeight - (ascent + descent)) / 2) + ascent;
    return layout;
}

QSizeF pageSize(const CellLayout &layout, size_t columns, size_t rows, double viewWidth)
{
    const double pictureWidth = static_cast<double>(columns) * layout.cellWidth;
    return { std::max(viewWidth, pictureWidth + 2 * CellLayout::Margin),
             static_cast<double>(rows) * layout.rowHeight + 2 * CellLayout::Margin };
}

} // namespace tessik::window
