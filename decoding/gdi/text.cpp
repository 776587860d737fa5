// SPDX-License-Identifier: MIT
// Text: the font a metafile asks for, laid out and drawn as GDI places it.

#include "engine.h"
#include "symbolfaces.h"
#include "textencoding.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <numeric>

namespace tessik::decoding::gdi {

namespace {

constexpr qint64 maxGlyphs = 1'000'000;

// The average character width GDI matches a font's width against: the lowercase letters and
// the space weighted by how often they occur in English text (the definition of the first
// versions of the OpenType OS/2 table). Qt's average is over every glyph of the face, wide
// symbols included, which makes stretched text about a quarter too narrow.
double averageLowercaseWidth(const QFontMetricsF &metrics)
{
    static constexpr int weights[26]
        = { 64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6, 35, 20, 56, 56, 17, 4, 49, 56, 71, 31, 10, 18, 3, 18, 2 };
    double sum = 166 * metrics.horizontalAdvance(QLatin1Char(' '));
    for (int i = 0; i < 26; ++i)
        sum += weights[i] * metrics.horizontalAdvance(QLatin1Char(char('a' + i)));
    return sum / 1000;
}

// The font of `font` at `height` device pixels (the em, or the cell when `cellHeight`),
// stretched to `width` pixels an average character when the font asks for a width.
QFont fontFor(const FontObject &font, double height, bool cellHeight, double width)
{
    QFont qfont;
    qfont.setFamilies(faceCandidates(font.face, font.pitchAndFamily, font.charSet));
    const int family = font.pitchAndFamily & 0xF0;
    qfont.setStyleHint(family == 0x10       ? QFont::Serif
                           : family == 0x30 ? QFont::TypeWriter
                           : family == 0x40 ? QFont::Cursive
                           : family == 0x50 ? QFont::Fantasy
                                            : QFont::SansSerif);
    qfont.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::PreferMatch));
    qfont.setHintingPreference(QFont::PreferNoHinting);
    qfont.setWeight(QFont::Weight(font.weight <= 0 ? 400 : std::clamp(font.weight, 1, 1000)));
    qfont.setItalic(font.italic);
    qfont.setUnderline(font.underline);
    qfont.setStrikeOut(font.strikeOut);
    double em = height;
    if (cellHeight) {
        qfont.setPixelSize(100);
        const QFontMetricsF probe(qfont);
        const double cell = probe.ascent() + probe.descent();
        if (cell > 0)
            em = height * 100.0 / cell;
    }
    qfont.setPixelSize(std::max(1, int(std::lround(em))));
    if (font.width != 0) {
        const double wanted = width;
        const double average = averageLowercaseWidth(QFontMetricsF(qfont));
        if (average > 0)
            qfont.setStretch(std::clamp(int(std::lround(100.0 * wanted / average)), 1, 4000));
    }
    return qfont;
}

} // namespace

// `unit` is the length of one logical unit along the baseline, in the pixels the text is laid
// out in.
std::vector<double> Engine::textAdvances(const QString &string, const std::vector<double> &dx,
                                         const QFontMetricsF &metrics, double unit) const
{
    if (!dx.empty())
        return dx;
    // SetTextJustification spreads its extra over the break characters (spaces).
    std::vector<double> advances;
    const double extra = m_dc.charExtra * unit;
    const double perBreak = m_dc.breakCount > 0 ? double(m_dc.breakExtra) * unit / m_dc.breakCount : 0.0;
    for (qsizetype i = 0; i < string.size(); ++i) {
        const QChar c = string.at(i);
        if (c.isHighSurrogate() && i + 1 < string.size()) {
            // A character beyond the first plane: its advance on the first half, 0 on the second.
            advances.push_back(metrics.horizontalAdvance(string.mid(i, 2)) + extra);
            advances.push_back(0);
            ++i;
            continue;
        }
        advances.push_back(metrics.horizontalAdvance(c) + extra + (c == QLatin1Char(' ') ? perBreak : 0.0));
    }
    return advances;
}

// Where the text starts, from the reference point: left of it by the alignment, and the
// baseline below it by the vertical alignment.
QPointF Engine::textOffset(double total, const QFontMetricsF &metrics) const
{
    double xOffset = 0;
    switch (m_dc.textAlign & align::horizontalMask) {
    case align::right:
        xOffset = -total;
        break;
    case align::center:
        xOffset = -total / 2;
        break;
    default:
        break;
    }
    double yOffset = metrics.ascent(); // the baseline below the reference point (TA_TOP)
    if ((m_dc.textAlign & align::verticalMask) == align::baseline)
        yOffset = 0;
    else if (m_dc.textAlign & align::bottom)
        yOffset = -metrics.descent();
    return { xOffset, yOffset };
}

namespace {

// Qt's text drawing takes memory for its glyph caches and does not survive failing to get it
// (it crashes, it does not report): before text is drawn, this much must still be there, or
// the drawing ends as out of memory.
constexpr size_t TextHeadroomBytes = size_t { 64 } << 20;

void requireTextHeadroom()
{
    void *probe = std::malloc(TextHeadroomBytes);
    if (!probe)
        throw std::bad_alloc();
    std::free(probe);
}

} // namespace

void Engine::text(int x, int y, QByteArrayView bytes, const std::vector<int> &dxIn, int options, const QRectF &rect,
                  bool advanced)
{
    const FontObject &font = m_dc.font;
    const bool symbolFace = font.face.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0;
    // Symbol text becomes the Greek and maths it shows, and the pictograph faces' text their
    // pictographs; other symbol-encoded faces show their codes as Latin letters, which at least
    // keeps the text's place and size.
    const int charSet = symbolFace ? symbolCharSet : font.charSet == symbolCharSet ? 0 : font.charSet;
    const bool pictographs = isPictographFace(font.face);
    const QString string = pictographs ? decodePictographs(bytes, font.face) : decodeText(bytes, charSet);
    // The spacing array, one entry a UTF-16 unit of the decoded text.
    std::vector<int> dx;
    if (!dxIn.empty()) {
        if (qsizetype(dxIn.size()) == string.size()) {
            dx = dxIn;
        } else if (pictographs && qsizetype(dxIn.size()) == bytes.size()) {
            // One entry a byte, some bytes shown as two UTF-16 units: the second takes 0.
            size_t k = 0;
            for (qsizetype i = 0; i < string.size() && k < dxIn.size(); ++i) {
                dx.push_back(dxIn[k++]);
                if (string.at(i).isHighSurrogate() && i + 1 < string.size()) {
                    dx.push_back(0);
                    ++i;
                }
            }
            if (qsizetype(dx.size()) != string.size())
                dx.clear();
        } else if (isMultiByteCharSet(font.charSet)) {
            // One entry a byte: a double-byte character takes the sum of its two.
            std::vector<int> merged;
            size_t i = 0;
            for (const QChar c : string) {
                const size_t take = c.unicode() >= 0x80 && i + 1 < dxIn.size() ? 2 : 1;
                int sum = 0;
                for (size_t k = 0; k < take && i < dxIn.size(); ++k, ++i)
                    sum += dxIn[i];
                merged.push_back(sum);
            }
            if (qsizetype(merged.size()) == string.size())
                dx = std::move(merged);
        }
    }
    text(x, y, string, dx, options, rect, advanced);
}

void Engine::text(int x, int y, const QString &string, const std::vector<int> &dxIn, int options, const QRectF &rect,
                  bool advanced)
{
    requireTextHeadroom();
    const FontObject &font = m_dc.font;
    m_glyphs += string.size();
    if (m_glyphs > maxGlyphs) {
        fail(QStringLiteral("it has more than %1 characters of text, more than Tessik plays").arg(grouped(maxGlyphs)));
        return;
    }
    const bool updateCp = (m_dc.textAlign & align::updateCp) != 0;
    const QPointF ref = updateCp ? map(m_dc.cp.x(), m_dc.cp.y()) : map(x, y);

    // Font height in device pixels, mapped at drawing time: negative heights are the em size,
    // positive ones the cell (ascent plus descent).
    const double outScale = std::abs(m_outScaleY);
    double height = font.height == 0 ? 12.0 * m_frame.unitsPerInch / 72.0 * outScale : std::abs(font.height * m_sy);
    const bool cellHeight = font.height > 0;
    if (!measuring())
        height = std::min({ height, 10000.0, 4.0 * std::max(1, m_out.height()) });

    // The text is laid out in pixels of the font's height. Compatible text spaces its characters
    // in pixels of the mapping's x scale, its glyphs as wide as the font makes them. Advanced
    // text is laid out at the y scale and then stretched along x by the ratio of the two scales,
    // so its glyphs narrow or widen with their spacing.
    const bool stretched = advanced && m_sx != 0 && m_sy != 0 && std::abs(m_sx) != std::abs(m_sy);
    const double unit = stretched ? std::abs(m_sy) : std::abs(m_sx);
    const double stretch = stretched ? std::abs(m_sx) / std::abs(m_sy) : 1.0;
    std::vector<double> dx;
    if (qsizetype(dxIn.size()) == string.size()) {
        for (const int d : dxIn)
            dx.push_back(d * unit);
    }

    const bool haveFonts = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
    if (measuring() && !(haveFonts && height >= 0.5 && height <= 10000 && !string.isEmpty())) {
        // A rough box without fonts: the reference point may be at the top, baseline or bottom,
        // and at the left, centre or right.
        const double advance
            = dx.empty() ? 0.6 * height * double(string.size()) : std::accumulate(dx.begin(), dx.end(), 0.0);
        const double left = (m_dc.textAlign & align::horizontalMask) == align::center ? -advance / 2
            : (m_dc.textAlign & align::horizontalMask) == align::right                ? -advance
                                                                                      : 0;
        const double top = (m_dc.textAlign & align::verticalMask) == 0 ? 0 : -height;
        double turn = font.escapement / 10.0 * M_PI / 180.0;
        if (m_sx * m_sy < 0)
            turn = -turn;
        const QTransform rotation = QTransform().translate(ref.x(), ref.y()).scale(stretch, 1).rotateRadians(-turn);
        addBounds(rotation.mapRect(QRectF(left, top, advance, height)));
        if (options & eto::opaque)
            addBounds(rect);
        return;
    }
    if (!measuring()) {
        // Fonts need a GUI application (Qt's font database); a program without one gets the
        // shapes and pictures of a metafile but not its text.
        if (!haveFonts)
            return skip();
        if (height < 0.5 || string.isEmpty()) {
            if ((options & eto::opaque) && !rect.isEmpty()) {
                QPainterPath box;
                box.addRect(rect);
                fillDevice(box, QBrush(QColor(m_dc.bkColor)), QPainter::CompositionMode_SourceOver);
            }
            return;
        }
    }

    // The text laid out with the font it is drawn with.
    const QFont qfont = fontFor(font, height, cellHeight, std::abs(font.width * unit));
    const QFontMetricsF metrics(qfont);
    const std::vector<double> advances = textAdvances(string, dx, metrics, unit);
    const double total = std::accumulate(advances.begin(), advances.end(), 0.0);
    const QPointF offset = textOffset(total, metrics);
    const double xOffset = offset.x(), yOffset = offset.y();
    double angle = font.escapement / 10.0;
    if (m_sx * m_sy < 0)
        angle = -angle;
    if (measuring()) {
        const QTransform placed = QTransform().translate(ref.x(), ref.y()).scale(stretch, 1).rotate(-angle);
        addBounds(
            placed.mapRect(QRectF(xOffset, yOffset - metrics.ascent(), total, metrics.ascent() + metrics.descent())));
        if (options & eto::opaque)
            addBounds(rect);
        return;
    }
    if (!spend(total * stretch * (metrics.ascent() + metrics.descent()) + double(string.size())))
        return;

    applyClip();
    m_painter->save();
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (options & eto::opaque) // the rectangle in the background colour, whatever the mode
        m_painter->fillRect(rect, QColor(m_dc.bkColor));
    if (options & eto::clipped) {
        if (m_dc.clipped)
            m_painter->setClipRegion(m_dc.clip.intersected(deviceRect(rect)));
        else
            m_painter->setClipRect(rect);
    }
    m_painter->translate(ref);
    if (stretched)
        m_painter->scale(stretch, 1);
    m_painter->rotate(-angle);
    if (m_dc.bkMode == bkOpaque)
        m_painter->fillRect(QRectF(xOffset, yOffset - metrics.ascent(), total, metrics.ascent() + metrics.descent()),
                            QColor(m_dc.bkColor));
    m_painter->setFont(qfont);
    m_painter->setPen(QColor(m_dc.textColor));
    if (dx.empty() && m_dc.charExtra == 0 && (m_dc.breakExtra == 0 || m_dc.breakCount <= 0)) {
        m_painter->drawText(QPointF(xOffset, yOffset), string);
    } else {
        double pos = xOffset;
        for (qsizetype i = 0; i < string.size(); ++i) {
            qsizetype n = 1;
            if (string.at(i).isHighSurrogate() && i + 1 < string.size())
                n = 2;
            m_painter->drawText(QPointF(pos, yOffset), string.mid(i, n));
            pos += advances[size_t(i)];
            if (n == 2 && size_t(i + 1) < advances.size())
                pos += advances[size_t(i + 1)];
            i += n - 1;
        }
    }
    m_painter->restore();
    m_clipDirty = true;

    if (updateCp) {
        // The current position moves on by the text's advance in logical units; however far
        // widely spaced text reaches, the position stays a coordinate.
        const double logical = m_sx != 0 ? total / std::copysign(unit, m_sx) : 0;
        const double moved = (m_dc.textAlign & align::horizontalMask) == align::right ? -logical : logical;
        const double next = std::round(double(m_dc.cp.x()) + moved);
        if (std::isfinite(next))
            m_dc.cp.setX(int(
                std::clamp(next, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max()))));
    }
}

} // namespace tessik::decoding::gdi
