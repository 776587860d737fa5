// SPDX-License-Identifier: MIT
#pragma once

// While the toolkit starts, what it says of its platform is held back: where no platform can be
// started (a DISPLAY or WAYLAND_DISPLAY naming a display that is not there), the toolkit would
// print its own lines and end the program with an abort; instead the user is told plainly, as
// when there is no display at all, and the program exits with 1.

namespace tessik::window {

// The message for a window that has no display to open on, with its line end.
inline constexpr const char *noDisplayMessage
    = "tessik: no display to open the window on; use tessik-cli for pages without a window\n";

// Holds back the toolkit's messages from here on; should it fail to start a platform, prints
// noDisplayMessage and exits with 1.
void holdPlatformMessages();

// Ends holding back once the toolkit has started: what was held back is passed on as it would
// have been.
void releasePlatformMessages();

} // namespace tessik::window
