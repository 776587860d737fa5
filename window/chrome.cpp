// SPDX-License-Identifier: MIT
#include "chrome.h"

#include "tessikresources.h"

#include <QPainter>

#include <cmath>

namespace tessik::window {

namespace {

double channel(double value)
{
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return 0.2126 * channel(rgb.red()) + 0.7152 * channel(rgb.green()) + 0.0722 * channel(rgb.blue());
}

constexpr double ReadableContrast = 4.5;

} // namespace

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor &wanted, const QColor &background)
{
    if (contrastRatio(wanted, background) >= ReadableContrast)
        return wanted;
    // Away from the background's lightness: lighter on a dark background, darker on a light one.
    const QColor towards = luminance(background) < 0.18 ? QColor(Qt::white) : QColor(Qt::black);
    const QColor from = wanted.toRgb();
    for (int step = 1; step <= 20; ++step) {
        const double t = step / 20.0;
        const QColor mixed(static_cast<int>(std::lround(from.red() + (towards.red() - from.red()) * t)),
                           static_cast<int>(std::lround(from.green() + (towards.green() - from.green()) * t)),
                           static_cast<int>(std::lround(from.blue() + (towards.blue() - from.blue()) * t)));
        if (contrastRatio(mixed, background) >= ReadableContrast)
            return mixed;
    }
    return towards;
}

void drawRaisedEdge(QPainter &painter, const QPalette &palette, const QRect &area, Qt::Edges open)
{
    const int left = area.left();
    const int top = area.top();
    const int right = area.right();
    const int bottom = area.bottom();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const auto line = [&](QColor color, int x1, int y1, int x2, int y2) {
        painter.setPen(QPen(color, 0));
        painter.drawLine(x1, y1, x2, y2);
    };
    if (!(open & Qt::TopEdge))
        line(palette.color(QPalette::Light), left, top, right - 1, top);
    if (!(open & Qt::LeftEdge))
        line(palette.color(QPalette::Light), left, top, left, bottom - 1);
    if (!(open & Qt::RightEdge)) {
        line(palette.color(QPalette::Shadow), right, top, right, bottom);
        line(palette.color(QPalette::Dark), right - 1, top + 1, right - 1, bottom - 1);
    }
    if (!(open & Qt::BottomEdge)) {
        line(palette.color(QPalette::Shadow), left, bottom, right, bottom);
        line(palette.color(QPalette::Dark), left + 1, bottom - 1, right - 1, bottom - 1);
    }
    painter.restore();
}

void PageFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    drawRaisedEdge(painter, palette(), rect().adjusted(0, TopEdge, 0, 0));
}

HelpButton::HelpButton(QWidget *parent)
    : ActivatableLabel(QAccessible::Button, parent)
{
}

void HelpButton::setDown(bool down)
{
    if (m_down == down)
        return;
    m_down = down;
    update();
}

void HelpButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    // The button stands on the strip's base line, as the tabs do.
    const QRect face = rect().adjusted(0, 2, 0, -1);
    painter.fillRect(face, palette().color(QPalette::Button));
    if (m_down) {
        painter.setPen(QPen(palette().color(QPalette::Shadow), 0));
        painter.drawRect(face.adjusted(0, 0, -1, -1));
    } else {
        drawRaisedEdge(painter, palette(), face);
    }
    QFont mark = font();
    mark.setBold(true);
    painter.setFont(mark);
    painter.setPen(palette().color(QPalette::Active, QPalette::ButtonText));
    painter.drawText(face.translated(m_down ? 1 : 0, m_down ? 1 : 0), Qt::AlignCenter, QStringLiteral("?"));
    painter.setPen(QPen(palette().color(QPalette::Light), 0));
    painter.drawLine(0, height() - 1, width() - 1, height() - 1);
    painter.end();
    drawFocusFrame(face.adjusted(3, 3, -4, -4));
}

ProgressCover::ProgressCover(QWidget *parent)
    : QWidget(parent)
{
    // The brush picture is drawn on the grey of the pictures; that grey becomes see-through,
    // so the brush stands on whatever colour the palette gives the cover.
    const QPixmap picture = resources::windowPicture(resources::WindowPicture::ProgressCover);
    QImage brush = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    const QRgb face = resources::faceColor().rgb();
    for (int y = 0; y < brush.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(brush.scanLine(y));
        for (int x = 0; x < brush.width(); ++x) {
            if ((row[x] & 0xFFFFFF) == (face & 0xFFFFFF))
                row[x] = 0;
        }
    }
    m_brush = QPixmap::fromImage(brush);
    m_brush.setDevicePixelRatio(picture.devicePixelRatio());
}

void ProgressCover::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.drawPixmap(0, 0, m_brush);
}

} // namespace tessik::window
