// SPDX-License-Identifier: MIT
#pragma once

#include "picturelabel.h"

#include <QAccessible>

namespace tessik::window {

// A picture or text that acts when used: a left click (pressed and released on it), or Enter, Return or Space while it
// has the focus, emits activated(). It takes the focus by Tab or a click and then shows a focus frame. Assistive
// technology sees it in the role it is given (a link or a button) with a "press" action; its name is its text unless an
// accessible name is set.
class ActivatableLabel : public PictureLabel
{
    Q_OBJECT

public:
    explicit ActivatableLabel(QAccessible::Role role, QWidget *parent = nullptr);

    QAccessible::Role accessibleRole() const { return m_role; }

    // What a click or the keyboard does; also called by assistive technology's press action.
    void activate() { emit activated(); }

signals:
    void activated();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QAccessible::Role m_role;
    bool m_leftPressed = false;
};

} // namespace tessik::window
