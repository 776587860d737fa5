// SPDX-License-Identifier: MIT
#pragma once

namespace tessik::window {

// Makes the window's own kinds of control known to assistive technology: the tab strip as a
// page-tab list of five page tabs (the current one selected), the link and help pictures as
// links and buttons that can be pressed, and the progress display as a progress bar with its
// value. Safe to call more than once.
void installAccessibility();

} // namespace tessik::window
