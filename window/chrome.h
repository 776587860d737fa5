// SPDX-License-Identifier: MIT
#pragma once

#include "activatablelabel.h"

#include <QColor>
#include <QWidget>

class QPainter;

namespace tessik::window {

// The window's chrome (the page frame, the tabs, the help button, the progress cover) is
// drawn from the palette when painted, so it follows a light or a dark colour scheme and
// stays sharp at any device pixel ratio. Only the brush, the globes and the icons are
// pictures. Like the pictures before them, the tabs and the help button keep their colours
// while the window is inert for a run.

// The contrast of two colours, from 1 (the same) to 21 (black on white), as the web content
// accessibility guidelines measure it.
double contrastRatio(const QColor &a, const QColor &b);

// `wanted`, or the nearest colour of its hue towards black or white that stands at least 4.5:1
// against `background` (the guidelines' level AA for text).
QColor readableOn(const QColor &wanted, const QColor &background);

// A raised edge around `area`: the light colour on its top and left, the dark and shadow
// colours on its bottom and right. Edges in `open` (Qt::TopEdge...) are left out.
void drawRaisedEdge(QPainter &painter, const QPalette &palette, const QRect &area, Qt::Edges open = {});

// The page frame below the tab strip: a raised face in the window colour. Its top edge is
// drawn two pixels down, where the strip's base line runs.
class PageFrame final : public QWidget
{
public:
    using QWidget::QWidget;

    static constexpr int TopEdge = 2;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The "?" help button: a raised button face, sunken while it is held down.
class HelpButton final : public ActivatableLabel
{
    Q_OBJECT

public:
    explicit HelpButton(QWidget *parent = nullptr);

    bool isDown() const { return m_down; }
    void setDown(bool down);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_down = false;
};

// The cover of the progress well: a face in the window colour with the brush at its left end.
class ProgressCover final : public QWidget
{
public:
    explicit ProgressCover(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_brush;
};

} // namespace tessik::window
