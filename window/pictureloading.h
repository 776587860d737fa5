// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

class QWidget;

namespace tessik::window {

// Runs `work` (a picture's decoding) on a worker thread and returns when it is done, while
// the window goes on repainting: the busy cursor shows, and the user's input to `window`
// (keys, clicks, drops) is held back meanwhile, so nothing can use or change the picture
// before it is in place; a close asked for meanwhile comes once the load is done. Nothing is
// disabled, so a quick load does not flicker.
void loadOffTheWindow(QWidget &window, const std::function<void()> &work);

// True while loadOffTheWindow is at work.
bool loadingPicture();

} // namespace tessik::window
