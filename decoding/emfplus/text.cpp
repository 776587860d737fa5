// SPDX-License-Identifier: MIT
// EMF+ text: DrawString (a string laid out in a rectangle by a string format: alignment, line
// alignment, wrapping at spaces, clipping to the rectangle) and DrawDriverString (characters at
// positions of their own). The glyphs are drawn as outlines filled with the brush, so text
// keeps its place under any world transform and pays for its pixels as a shape does.

#include "emfplusplayer.h"
#include "records.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPolygonF>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace tessik::decoding::emfplus {

namespace {

// Glyph outlines are made at this pixel size and scaled to the size wanted.
constexpr int referencePixels = 256;
// What laying out a character and making its outline costs, in the drawing budget's units
// (about ten microseconds).
constexpr double characterCost = 2500;

QFont qfontOf(const Font &font)
{
    QFont q(font.family.isEmpty() ? QStringLiteral("sans-serif") : font.family);
    q.setPixelSize(referencePixels);
    q.setBold(font.style & 1);
    q.setItalic(font.style & 2);
    q.setUnderline(font.style & 4);
    q.setStrikeOut(font.style & 8);
    q.setHintingPreference(QFont::PreferNoHinting);
    return q;
}

// Splits a paragraph into lines no wider than `width` (font pixels), at spaces; a word wider
// than the line stays whole.
QStringList wrapped(const QString &paragraph, double width, const QFontMetricsF &metrics)
{
    QStringList lines;
    QString line;
    for (const QString &word : paragraph.split(QLatin1Char(' '))) {
        const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (!line.isEmpty() && metrics.horizontalAdvance(candidate) > width) {
            lines.append(line);
            line = word;
        } else {
            line = candidate;
        }
    }
    lines.append(line);
    return lines;
}

} // namespace

double Player::emInWorld(const Font &font) const
{
    if (!(font.emSize > 0))
        return 0;
    if (font.unit == unitWorld)
        return font.emSize;
    // In another unit the size is the same in whatever world transform: as many world units as
    // give that many reference pixels.
    const double worldToPixels = std::sqrt(std::abs((m_state.world * page()).determinant()));
    return worldToPixels > 0 ? font.emSize * unitToPixels(font.unit, true) / worldToPixels : 0;
}

bool Player::playText(quint16 type, quint16 flags, const ByteReader &d)
{
    const Font *font = m_objects.get<Font>(flags & 0xFF);
    const std::optional<Brush> brush = brushOf(flags, d.u32le(0));
    if (!font || !brush)
        return skip();
    const double em = emInWorld(*font);
    const QTransform t = toOutput();
    const double emOutput = em * std::sqrt(std::abs(t.determinant()));
    if (!std::isfinite(emOutput) || emOutput > std::min(10000.0, 4.0 * m_out.height() + 16))
        return skip(); // text too large to draw
    const QFont qfont = qfontOf(*font);
    const QFontMetricsF metrics(qfont);
    const double k = em / referencePixels; // world units a font pixel
    QPainterPath glyphs;
    glyphs.setFillRule(Qt::WindingFill);
    std::optional<QPainterPath> within;

    if (type == plusDrawString) {
        if (!d.has(0, 28))
            return skip();
        const quint32 length = d.u32le(8);
        if (qint64(length) * 2 > d.size() - 28)
            return skip();
        m_characters += length;
        if (m_characters > maxCharacters)
            return m_engine.fail(QStringLiteral("drawing stopped because its EMF+ records write more than %1 "
                                                "characters, more than Tessik plays")
                                     .arg(gdi::grouped(maxCharacters)));
        QString text;
        text.reserve(length);
        for (quint32 i = 0; i < length; ++i)
            text.append(QChar(d.u16le(28 + 2 * qint64(i))));
        if (emOutput < 0.5)
            return true; // too small to show
        if (!spend(double(length) * characterCost))
            return false;
        const QRectF rect = rectAt(d, 12, false);
        const StringFormat *found = m_objects.get<StringFormat>(d.u32le(4));
        const StringFormat format = found ? *found : StringFormat {};
        const bool wrap = rect.width() > 0 && !(format.flags & 0x1000);
        QStringList lines;
        for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
            QString p = paragraph;
            p.remove(QLatin1Char('\r'));
            const double width = rect.width() - (format.leadingMargin + format.trailingMargin) * em;
            lines += wrap ? wrapped(p, width / k, metrics) : QStringList { p };
        }
        const double lineHeight = metrics.lineSpacing() * k;
        const double total = lineHeight * double(lines.size());
        double top = rect.top();
        const double spare = rect.height() > 0 ? rect.height() - total : -total;
        if (format.lineAlign == 1)
            top += spare / 2;
        else if (format.lineAlign == 2)
            top += spare;
        for (int i = 0; i < lines.size(); ++i) {
            // The margins before and after the line belong to it.
            const double advance
                = metrics.horizontalAdvance(lines[i]) * k + (format.leadingMargin + format.trailingMargin) * em;
            const double room = rect.width() > 0 ? rect.width() - advance : -advance;
            double x = rect.left() + format.leadingMargin * em;
            if (format.align == 1)
                x += room / 2;
            else if (format.align == 2)
                x += room;
            QPainterPath line;
            line.addText(QPointF(0, 0), qfont, lines[i]);
            glyphs.addPath(QTransform(k, 0, 0, k, x, top + metrics.ascent() * k + i * lineHeight).map(line));
        }
        // Text is kept within its rectangle unless the format says otherwise.
        if (rect.width() > 0 && rect.height() > 0 && !(format.flags & 0x4000)) {
            QPainterPath box;
            box.addPolygon(t.map(QPolygonF(rect)));
            box.closeSubpath();
            within = box;
        }
    } else {
        // Driver strings: glyph numbers of the font, or (with the lookup option) characters.
        if (!d.has(0, 16))
            return skip();
        const quint32 options = d.u32le(4);
        const bool matrix = d.u32le(8) != 0;
        const quint32 count = d.u32le(12);
        if (qint64(count) * 10 + (matrix ? 24 : 0) > d.size() - 16)
            return skip();
        if (!(options & 1))
            return skip(); // glyph numbers of a font we do not have: left out
        m_characters += count;
        if (m_characters > maxCharacters)
            return m_engine.fail(QStringLiteral("drawing stopped because its EMF+ records write more than %1 "
                                                "characters, more than Tessik plays")
                                     .arg(gdi::grouped(maxCharacters)));
        if (emOutput < 0.5)
            return true;
        if (!spend(double(count) * characterCost))
            return false;
        const qint64 positions = 16 + qint64(count) * 2;
        const bool realized = options & 4; // only the first position counts; the rest follow on
        QPointF pen(finiteAt(d, positions), finiteAt(d, positions + 4));
        for (quint32 i = 0; i < count; ++i) {
            const QString c(QChar(d.u16le(16 + 2 * qint64(i))));
            if (!realized || i == 0)
                pen = QPointF(finiteAt(d, positions + 8 * i), finiteAt(d, positions + 8 * i + 4));
            QPainterPath glyph;
            glyph.addText(QPointF(0, 0), qfont, c);
            glyphs.addPath(QTransform(k, 0, 0, k, pen.x(), pen.y()).map(glyph));
            pen.rx() += metrics.horizontalAdvance(c) * k;
        }
        if (matrix) {
            const qint64 m = positions + qint64(count) * 8;
            const QTransform g(finiteAt(d, m), finiteAt(d, m + 4), finiteAt(d, m + 8), finiteAt(d, m + 12),
                               finiteAt(d, m + 16), finiteAt(d, m + 20));
            if (g.isInvertible())
                glyphs = g.map(glyphs);
        }
    }
    if (!countPoints(glyphs.elementCount()))
        return false;
    return fillWorld(glyphs, *brush, within);
}

} // namespace tessik::decoding::emfplus
