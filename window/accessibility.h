// SPDX-License-Identifier: MIT
#pragma once

#include <QAccessible>
#include <QComboBox>

namespace tessik::window {

// Makes the window's own kinds of control known to assistive technology: the tab strip as a
// page-tab list of five page tabs (the current one selected), the link and help pictures as
// links and buttons that can be pressed, the progress display as a progress bar with its
// value, the status announcer as an alert and the named lists as lists called by their
// accessible name. Safe to call more than once.
void installAccessibility();

// Tells assistive technology of `event`, one the window's own controls send (a tab selected,
// the progress moved, news announced), and shows it to the watcher, if one is set.
void tellAssistiveTechnology(QAccessibleEvent &event);

// Sets the watcher that sees every event passed to tellAssistiveTechnology; null removes it.
// Tests watch what a screen reader would be told, also where no bridge to one runs (the
// toolkit drops its events while none is active).
void setAccessibleEventWatcher(QAccessible::UpdateHandler watcher);

// A drop-down list that assistive technology calls by its accessible name, with its entry as
// its value. (The toolkit's own list is called by its current entry on this desktop.)
class NamedComboBox final : public QComboBox
{
    Q_OBJECT

public:
    using QComboBox::QComboBox;
};

} // namespace tessik::window
