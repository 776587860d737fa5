// SPDX-License-Identifier: MIT
#pragma once

#include "choosers.h"
#include "reports.h"
#include "workingpicture.h"

#include <QString>
#include <QWidget>

#include <array>
#include <memory>
#include <string>

class QCheckBox;
class QPushButton;
class QTimer;

namespace tessik {
struct PageOptions;
namespace platform {
class DocumentOpener;
class QtDialogs;
} // namespace platform
} // namespace tessik

namespace tessik::window {

class AboutPanel;
class ActivatableLabel;
class ChooserHost;
class ExtraHtmlPanel;
class FilesPanel;
class FontFillPanel;
class GoRun;
class HelpButton;
class PreviewWindow;
class ProgressDisplay;
class StatusAnnouncer;
class TabStrip;
class WebPagePanel;
struct OptionControls;
struct RunRequest;

// What the window asks of the desktop. Any service left null is the toolkit's own (dialogs)
// or the desktop's (document opener).
struct Services
{
    platform::FileChooser *files = nullptr;
    platform::ColorChooser *colors = nullptr;
    platform::FontChooser *fonts = nullptr;
    platform::MessageReporter *messages = nullptr;
    platform::DocumentOpener *opener = nullptr;
};

// The addresses of the About panel's links.
QString webPageAddress();
QString mailLink();

// The main window: the tab strip, the five option panels, the progress well, GO and the
// help button, and the keys that reach them. The options live in the panels' controls
// (optionsform.h reads and shows them), the choosers and reports work on them through the
// chooser host (chooserhost.h), and GO hands them to the run (gorun.h).
class frmMain final : public QWidget
{
    Q_OBJECT

public:
    explicit frmMain(Services services = {}, QWidget *parent = nullptr);
    ~frmMain() override;

    // The page settings as the controls hold them now.
    PageOptions pageOptions() const;
    // What a GO would read and write, as the controls hold it now.
    RunRequest runRequest() const;

    // The tab strip picture shown (1 to 5; tab k is current in picture k).
    int stripPicture() const;
    // The panel in front (0 to 4).
    int frontPanel() const;
    // The help button's look: 100 released, 101 pressed.
    int helpPicture() const { return m_helpPicture; }
    // True while a page is being generated.
    bool running() const;
    // The ascii picture text in use (UTF-8).
    const std::string &asciiText() const { return AsciiText; }
    const inputs::WorkingPicture &workingPicture() const { return m_picture; }
    inputs::Reports &reports() { return *m_reports; }
    const ProgressDisplay &progress() const { return *m_progress; }

    // How long a run works between two looks at the window's events (40 ms unless set).
    void setEventSlice(qint64 milliseconds);

    // Opens the preview window, or brings it to the front (the Preview button, F5, Ctrl+P).
    void cmdPreview_Click();
    PreviewWindow &preview() const { return *m_preview; }
    // True while a change of the options has not yet been handed to the preview.
    bool previewPending() const;

    // Opens chooser `index` (the "..." buttons).
    void cmdCd_Click(int index);
    // Generates the page (the GO button).
    void cmdGo_Click();
    // Shows the start options again and drops the picture (the Reset button).
    void cmdReset_Click();
    // Loads a picture named outside the window (the file manager's "open with"), as the
    // picture chooser does with a chosen file: the picture is loaded, or a message says why not.
    void openPicture(const QString &path);
    // Takes the picture the clipboard holds (Ctrl+V, the picture box's Paste Picture): a picture,
    // or a copied picture file or its path, which is loaded as if chosen. A message says why
    // when there is none or it cannot be read.
    void pastePicture();

    // The folder the help page is looked for from (see helplocation.h): the program's own
    // folder unless set.
    void setProgramFolder(const QString &folder) { m_programFolder = folder; }
    // Selects the tab under a release at `x` twips from the strip's left edge.
    void imgcurtab_MouseUp(int x);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    OptionControls optionControls() const;
    void buildWindow();
    // Grows every place as the font needs (fontgrowth.h); nothing changes in the designed font.
    void growForTheFont();
    void centreOnScreen();
    void connectControls();
    void connectKeys();
    void setTabOrder();
    void selectTab(int tab);
    void stepTab(int step);
    // Takes a drag or drop of pictures as a copy when the window may take one; false (and the
    // event ignored) when it may not.
    bool acceptDrag(QDropEvent *event);
    void clearPartner(QObject *styleBox);
    void openHelp();
    void showPictureBoxMenu(QPoint at);
    // The preview follows the options: every change of a control asks for a new page, at most
    // once per turn of the event loop.
    void connectPreview();
    void refreshPreview();

    Services m_services;
    std::unique_ptr<platform::QtDialogs> m_qtDialogs;
    std::unique_ptr<platform::DocumentOpener> m_desktopOpener;

    inputs::WorkingPicture m_picture;
    std::string AsciiText;

    int m_helpPicture = 100;
    bool m_closeAfterRun = false;
    bool m_shownBefore = false;
    QString m_programFolder;

    // The controls, by the names the rest of the program knows them by.
    QWidget *Picture1;
    TabStrip *imgcurtab;
    HelpButton *imgHelp;
    std::array<QWidget *, 5> pnlPanel;
    FilesPanel *files;
    WebPagePanel *webPage;
    FontFillPanel *fontFill;
    ExtraHtmlPanel *extraHtml;
    AboutPanel *about;
    std::array<QPushButton *, 6> cmdCd;
    ProgressDisplay *m_progress;
    QCheckBox *chkLbrowser;
    QPushButton *cmdGo;
    StatusAnnouncer *m_status;

    std::unique_ptr<ChooserHost> m_host;
    std::unique_ptr<inputs::Choosers> m_choosers;
    std::unique_ptr<inputs::Reports> m_reports;
    std::unique_ptr<GoRun> m_run;

    PreviewWindow *m_preview; // a window of its own, owned by this one
    QTimer *m_previewTimer;
    uint64_t m_pictureVersion = 1; // changes with the picture and its working size
};

} // namespace tessik::window
