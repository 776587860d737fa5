// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

#include <functional>
#include <vector>

class QDropEvent;
class QLineEdit;
class QWidget;

namespace tessik::window {

// The small rules of keys and drops the window follows, each in one place.

// Enter or Return presses a focused push button, as Space does. Install on the buttons.
class EnterPressesButtons final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Makes `box` the scale box: digits only, at most three, whether typed or pasted (typed
// characters other than digits and backspace never reach it, editing and shortcut keys do,
// pastes lose everything but their digits); Enter does nothing in it.
void makeScaleBox(QLineEdit *box);

// Ctrl+Tab and Ctrl+Page Down call `step` with 1, Ctrl+Shift+Tab and Ctrl+Page Up with -1,
// anywhere in `window`.
void addTabSwitchKeys(QWidget *window, const std::function<void(int step)> &step);

// Tab visits `order` in turn (hidden and disabled controls are skipped on the way).
void chainTabOrder(const std::vector<QWidget *> &order);

// Whether the window may take a drag or drop: only as a copy (a file manager deletes the file
// of a move), and only when it may bring a picture (pastedpicture.h).
bool mayTakeDrop(const QDropEvent &event);

// The paste key (Ctrl+V) anywhere in `window` calls `paste`, except in an editable text box,
// where it pastes text as usual; there it calls `paste` only when the clipboard holds no text
// but may hold a picture (a paste of text would do nothing). Install after the text boxes are
// made.
void addPasteKeys(QWidget *window, const std::function<void()> &paste);

} // namespace tessik::window
