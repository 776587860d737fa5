#pragma once

#include "choosers.h"
#include "reports.h"
#include "workingpicture.h"

#include <QElapsedTimer>
#include <QString>
#include <QWidget>

#include <array>
#include <memory>
#include <string>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace tessik {
struct PageOptions;
namespace platform {
class DocumentOpener;
class QtDialogs;
} // namespace platform
} // namespace tessik

namespace tessik::window {

class AboutPanel;
class ExtraHtmlPanel;
class FilesPanel;
class FontFillPanel;
class PictureLabel;
class ProgressDisplay;
class WebPagePanel;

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
// help button. It owns every page option (its controls), the working picture and the ascii
// picture text, and runs the page generation when GO is pressed.
class frmMain final : public QWidget, private inputs::InputHost
{
    Q_OBJECT

public:
    explicit frmMain(Services services = {}, QWidget *parent = nullptr);
    ~frmMain() override;

    // The page options as the controls hold them now.
    PageOptions pageOptions() const;

    // The tab strip picture shown (1 to 5; tab k is current in picture k).
    int stripPicture() const { return m_stripPicture; }
    // The panel in front (0 to 4).
    int frontPanel() const { return m_frontPanel; }
    // The help button's look: 100 released, 101 pressed.
    int helpPicture() const { return m_helpPicture; }
    // True while a page is being generated.
    bool running() const { return m_running; }
    // The ascii picture text in use (UTF-8).
    const std::string &asciiText() const { return AsciiText; }
    const inputs::WorkingPicture &workingPicture() const { return m_picture; }
    inputs::Reports &reports() { return *m_reports; }

    // The fixed text tag pair in use.
    QString FixTagOpen;
    QString FixTagClose;

    // How long a run works between two looks at the window's events (40 ms unless set).
    void setEventSlice(qint64 milliseconds) { m_eventSlice = milliseconds; }

    // Opens chooser `index` (the "..." buttons).
    void cmdCd_Click(int index);
    // Generates the page (the GO button).
    void cmdGo_Click();
    // Returns every option to its start value and drops the picture (the Reset button).
    void cmdReset_Click();
    // Loads a picture named outside the window (the file manager's "open with"), as the
    // picture chooser does with a chosen file: the picture is loaded, or a message says why not.
    void openPicture(const QString &path);

    // The folder the help page is looked for from (see helplocation.h): the program's own
    // folder unless set.
    void setProgramFolder(const QString &folder) { m_programFolder = folder; }
    // Selects the tab under a release at `x` twips from the strip's left edge.
    void imgcurtab_MouseUp(int x);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // InputHost
    QString fieldText(inputs::Field field) const override;
    void setFieldText(inputs::Field field, const QString &text) override;
    void setSwatchColor(uint32_t color) override;
    QString loadPicture(const QString &path) override;
    void setAsciiText(std::string text) override;

    QLineEdit *fieldBox(inputs::Field field) const;
    void buildWindow();
    void centreOnScreen();
    void connectControls();
    void setTabOrder();
    void selectTab(int tab);
    void scaleChanged(const QString &text);
    void showWorkingSize();
    void setSwatch(uint32_t color);
    void clearPartner(QObject *styleBox);
    void openHelp();
    bool onRunProgress(uint64_t done, uint64_t total);

    Services m_services;
    std::unique_ptr<platform::QtDialogs> m_qtDialogs;
    std::unique_ptr<platform::DocumentOpener> m_desktopOpener;
    std::unique_ptr<inputs::Choosers> m_choosers;
    std::unique_ptr<inputs::Reports> m_reports;

    inputs::WorkingPicture m_picture;
    std::string AsciiText;

    int m_stripPicture = 1;
    int m_frontPanel = 0;
    int m_helpPicture = 100;
    bool m_running = false;
    bool m_stopRequested = false;
    bool m_closeAfterRun = false;
    bool m_shownBefore = false;
    qint64 m_eventSlice;
    QString m_programFolder;
    QElapsedTimer m_clock; // the time since the run last let the window's events through

public:
    // The controls, by the names the rest of the program knows them by.
    QWidget *Picture1;
    PictureLabel *imgcurtab;
    PictureLabel *imgHelp;
    std::array<QWidget *, 5> pnlPanel;
    FilesPanel *files;
    WebPagePanel *webPage;
    FontFillPanel *fontFill;
    ExtraHtmlPanel *extraHtml;
    AboutPanel *about;
    std::array<QPushButton *, 6> cmdCd;
    ProgressDisplay *progress;
    QCheckBox *chkLbrowser;
    QPushButton *cmdGo;
};

} // namespace tessik::window
