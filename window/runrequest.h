// SPDX-License-Identifier: MIT
#pragma once

#include "pageoptions.h"

#include <QString>

namespace tessik::window {

// What a GO run reads and writes beside the page settings, as the Files tab, the ascii picture
// box and Launch Browser hold it. Paths are the boxes' text. The member initialisers are the
// start values.
struct RunRequest
{
    QString pictureFile;
    QString htmlFile; // the page file
    int scale = 100; // a percentage of the picture's own size; 0 means that size
    bool useAscii = false; // "Use Ascii Picture" is ticked
    QString asciiFile;
    bool launchBrowser = false; // the page is opened once it is written
};

// Everything the window's controls hold for a run: the page settings and the run's request.
// The page's ascii mode is the request's: ticked, with a file named.
struct WindowOptions
{
    PageOptions page;
    RunRequest run;
};

} // namespace tessik::window
