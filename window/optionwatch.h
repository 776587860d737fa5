// SPDX-License-Identifier: MIT
#pragma once

#include <QList>

#include <functional>

class QLineEdit;
class QObject;
class QWidget;

namespace tessik::window {

// Calls `changed` (in `context`) after every change of an option control inside `container`:
// a box's text, a tick, an option button, a list's choice, a multi-line box's text. The boxes
// in `except` are left to the caller.
void watchOptionControls(QWidget &container, QObject &context, const std::function<void()> &changed,
                         const QList<QLineEdit *> &except = {});

} // namespace tessik::window
