// SPDX-License-Identifier: MIT
#pragma once

#include "pageoptions.h"

class QCheckBox;
class QSpinBox;

namespace tessik::window {

class ExtraHtmlPanel;
class FilesPanel;
class FontFillPanel;
class WebPagePanel;

// The controls that hold the page options: the five panels', "Launch Browser" and the preview
// window's colour tolerance.
struct OptionControls
{
    FilesPanel *files;
    WebPagePanel *webPage;
    FontFillPanel *fontFill;
    ExtraHtmlPanel *extraHtml;
    QCheckBox *launchBrowser;
    QSpinBox *tolerance;
};

// The page options as the controls hold them now.
PageOptions readOptions(const OptionControls &controls);

// Puts `options` into the controls: every box, list, tick and the fixed text tag, and the
// background colour's swatch. The start of the window and Reset show PageOptions {}.
void showOptions(const OptionControls &controls, const PageOptions &options);

} // namespace tessik::window
