// Text: the font a metafile asks for, laid out and drawn as GDI places it.

#include "engine.h"
#include "textencoding.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>

#include <numeric>

namespace tessik::platform::wmf {

namespace {

constexpr qint64 maxGlyphs = 1'000'000;

} // namespace

void Engine::text(int x, int y, QByteArrayView bytes, const std::vector<int> &dxIn, int options, const QRectF &rect)
{
    const FontObject &font = m_dc.font;
    const bool symbolFace = font.face.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0;
    // Only the Symbol face's codes are known; other symbol faces (Wingdings...) show their codes
    // as Latin letters, which at least keeps the text's place and size.
    const int charSet = symbolFace ? symbolCharSet : font.charSet == symbolCharSet ? 0 : font.charSet;
    const QString string = decodeText(bytes, charSet);
    std::vector<int> dx;
    if (!dxIn.empty()) {
        if (qsizetype(dxIn.size()) == string.size()) {
            dx = dxIn;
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
    text(x, y, string, dx, options, rect);
}

void Engine::text(int x, int y, const QString &string, const std::vector<int> &dxIn, int options, const QRectF &rect)
{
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

    std::vector<double> dx;
    if (qsizetype(dxIn.size()) == string.size()) {
        for (const int d : dxIn)
            dx.push_back(d * std::abs(m_sx));
    }

    if (measuring()) {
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
        const QTransform rotation = QTransform().translate(ref.x(), ref.y()).rotateRadians(-turn);
        addBounds(rotation.mapRect(QRectF(left, top, advance, height)));
        if (options & eto::opaque)
            addBounds(rect);
        return;
    }
    // Fonts need a GUI application (Qt's font database); a program without one gets the
    // shapes and pictures of a metafile but not its text.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return skip();
    if (height < 0.5 || string.isEmpty()) {
        if ((options & eto::opaque) && !rect.isEmpty()) {
            QPainterPath box;
            box.addRect(rect);
            fillDevice(box, QBrush(QColor(m_dc.bkColor)), QPainter::CompositionMode_SourceOver);
        }
        return;
    }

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
        const QFontMetricsF natural(qfont);
        const double wanted = std::abs(font.width * m_sx);
        if (natural.averageCharWidth() > 0)
            qfont.setStretch(std::clamp(int(std::lround(100.0 * wanted / natural.averageCharWidth())), 1, 4000));
    }
    const QFontMetricsF metrics(qfont);

    std::vector<double> advances;
    if (!dx.empty()) {
        advances = dx;
    } else {
        const double extra = m_dc.charExtra * std::abs(m_sx);
        for (const QChar c : string)
            advances.push_back(metrics.horizontalAdvance(c) + extra);
    }
    const double total = std::accumulate(advances.begin(), advances.end(), 0.0);
    if (!spend(total * (metrics.ascent() + metrics.descent()) + double(string.size())))
        return;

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

    double angle = font.escapement / 10.0;
    if (m_sx * m_sy < 0)
        angle = -angle;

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
    m_painter->rotate(-angle);
    if (m_dc.bkMode == bkOpaque)
        m_painter->fillRect(QRectF(xOffset, yOffset - metrics.ascent(), total, metrics.ascent() + metrics.descent()),
                            QColor(m_dc.bkColor));
    m_painter->setFont(qfont);
    m_painter->setPen(QColor(m_dc.textColor));
    if (dx.empty() && m_dc.charExtra == 0) {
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
        const double logical = m_sx != 0 ? total / m_sx : 0;
        const int moved
            = int(std::lround((m_dc.textAlign & align::horizontalMask) == align::right ? -logical : logical));
        m_dc.cp.rx() += moved;
    }
}

} // namespace tessik::platform::wmf
