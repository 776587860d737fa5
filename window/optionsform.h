// SPDX-License-Identifier: MIT
#pragma once

#include "runrequest.h"

class QCheckBox;
class QSpinBox;

namespace tessik::window {

class ExtraHtmlPanel;
class FilesPanel;
class FontFillPanel;
class WebPagePanel;

// The controls that hold the page settings and the run's request: the five panels', "Launch
// Browser" and the preview window's colour tolerance.
struct OptionControls
{
    FilesPanel *files;
    WebPagePanel *webPage;
    FontFillPanel *fontFill;
    ExtraHtmlPanel *extraHtml;
    QCheckBox *launchBrowser;
    QSpinBox *tolerance;
};

// The page settings and the run's request as the controls hold them now.
WindowOptions readOptions(const OptionControls &controls);

// Puts `options` into the controls: every box, list, tick and the fixed text tag, and the
// background colour's swatch (the page's ascii mode follows from the request's tick and file).
// The start of the window and Reset show WindowOptions {}.
void showOptions(const OptionControls &controls, const WindowOptions &options);

} // namespace tessik::window
