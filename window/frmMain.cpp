// SPDX-License-Identifier: MIT
#include "frmMain.h"

#include "accessibility.h"
#include "activatablelabel.h"
#include "chooserhost.h"
#include "chrome.h"
#include "dialogs.h"
#include "documentopener.h"
#include "fontgrowth.h"
#include "gorun.h"
#include "helplocation.h"
#include "optionsform.h"
#include "optionwatch.h"
#include "pageoptions.h"
#include "panels.h"
#include "pastedpicture.h"
#include "picturelabel.h"
#include "pictureloading.h"
#include "previewview.h"
#include "previewwindow.h"
#include "progressdisplay.h"
#include "qtdialogs.h"
#include "runrequest.h"
#include "statusannouncer.h"
#include "tabstrip.h"
#include "tessikresources.h"
#include "windowkeys.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QSpinBox>
#include <QTimer>

#include <cassert>
#include <cmath>

// TESSIK_WEB_PAGE and TESSIK_MAIL_ADDRESS are build settings (the top CMakeLists.txt).

namespace tessik::window {

QString webPageAddress()
{
    return QStringLiteral(TESSIK_WEB_PAGE);
}

QString mailLink()
{
    return QStringLiteral("mailto:") + QStringLiteral(TESSIK_MAIL_ADDRESS) + QStringLiteral("?subject=Tessik2");
}

namespace {

// The window's inner size in pixels.
constexpr QSize ClientSize(417, 207);

} // namespace

frmMain::frmMain(Services services, QWidget *parent)
    : QWidget(parent,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , m_services(services)
    , m_programFolder(QCoreApplication::applicationDirPath())
{
    setObjectName(QStringLiteral("frmMain"));
    installAccessibility();
    if (!m_services.files || !m_services.colors || !m_services.fonts || !m_services.messages) {
        m_qtDialogs = std::make_unique<platform::QtDialogs>(this);
        if (!m_services.files)
            m_services.files = m_qtDialogs.get();
        if (!m_services.colors)
            m_services.colors = m_qtDialogs.get();
        if (!m_services.fonts)
            m_services.fonts = m_qtDialogs.get();
        if (!m_services.messages)
            m_services.messages = m_qtDialogs.get();
    }
    if (!m_services.opener) {
        m_desktopOpener = std::make_unique<platform::DesktopOpener>();
        m_services.opener = m_desktopOpener.get();
    }

    m_preview = new PreviewWindow(this);
    m_previewTimer = new QTimer(this);
    m_previewTimer->setSingleShot(true);
    m_previewTimer->setInterval(0);
    buildWindow();
    m_host = std::make_unique<ChooserHost>(optionControls(), m_picture, AsciiText);
    m_host->setLoadingWindow(this);
    m_choosers = std::make_unique<inputs::Choosers>(
        *m_host,
        inputs::Choosers::Dialogs { *m_services.files, *m_services.colors, *m_services.fonts, *m_services.messages });
    m_reports = std::make_unique<inputs::Reports>(*m_host, *m_choosers, *m_services.messages);
    m_run = std::make_unique<GoRun>(*Picture1, *m_progress);

    connectControls();
    connectKeys();
    setTabOrder();
    showOptions(optionControls(), WindowOptions {});
    connectPreview();
    growForTheFont();

    // Centred on the screen (again when first shown, once the frame's size is known).
    centreOnScreen();
    setWindowIcon(resources::icon(100));
}

frmMain::~frmMain() = default;

OptionControls frmMain::optionControls() const
{
    return OptionControls { files, webPage, fontFill, extraHtml, chkLbrowser, m_preview->tolerance() };
}

void frmMain::centreOnScreen()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QSize outer = frameGeometry().size();
    move(available.left() + (available.width() - outer.width()) / 2,
         available.top() + (available.height() - outer.height()) / 2);
}

void frmMain::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_shownBefore) {
        m_shownBefore = true;
        centreOnScreen();
    }
}

void frmMain::buildWindow()
{
    setWindowTitle(QStringLiteral("Tessik"));
    setFixedSize(ClientSize);
    setAcceptDrops(true);

    // Everything visible sits in one container, so a run can make it all inert at once.
    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setGeometry(0, 0, 421, 209);

    auto *frame = new PageFrame(Picture1);
    frame->setObjectName(QStringLiteral("Image2"));
    frame->setGeometry(4, 24, 409, 179);

    imgcurtab = new TabStrip(Picture1);
    imgcurtab->setObjectName(QStringLiteral("imgcurtab"));
    imgcurtab->setGeometry(4, 4, 389, 23);

    imgHelp = new HelpButton(Picture1);
    imgHelp->setObjectName(QStringLiteral("imgHelp"));
    imgHelp->setGeometry(393, 4, 20, 23);
    imgHelp->setToolTip(QStringLiteral("Help (F1)"));
    imgHelp->setAccessibleName(QStringLiteral("Help"));

    files = new FilesPanel(Picture1);
    webPage = new WebPagePanel(Picture1);
    fontFill = new FontFillPanel(Picture1);
    extraHtml = new ExtraHtmlPanel(Picture1);
    about = new AboutPanel(Picture1);
    pnlPanel = { files, webPage, fontFill, extraHtml, about };
    for (size_t i = 0; i < pnlPanel.size(); ++i)
        pnlPanel[i]->setGeometry(i == 0 ? 7 : 8, 28, 401, i == 2 ? 137 : 133);
    cmdCd = { files->cmdCd0(),    files->cmdCd1(),   webPage->cmdCd2(),
              fontFill->cmdCd3(), webPage->cmdCd4(), fontFill->cmdCd5() };

    m_progress = new ProgressDisplay(Picture1);
    m_progress->setGeometry(16, 168, 249, 25);

    chkLbrowser = new QCheckBox(QStringLiteral("Launch\n&Browser"), Picture1);
    chkLbrowser->setObjectName(QStringLiteral("chkLbrowser"));
    chkLbrowser->setGeometry(278, 168, 74, 25);
    chkLbrowser->setAccessibleName(QStringLiteral("Launch Browser"));

    cmdGo = new QPushButton(QStringLiteral("&GO"), Picture1);
    cmdGo->setObjectName(QStringLiteral("cmdGo"));
    cmdGo->setGeometry(356, 168, 45, 25);
    cmdGo->setAutoDefault(false);
    cmdGo->setAccessibleName(QStringLiteral("GO"));

    m_status = new StatusAnnouncer(Picture1);

    makeScaleBox(files->txtScale());
    // The panels come in front of the frame; Files starts in front.
    selectTab(0);
}

void frmMain::growForTheFont()
{
    const QSizeF growth = captionGrowth(*Picture1);
    if (growth == QSizeF(1, 1))
        return;
    QList<QWidget *> containers { Picture1 };
    for (QWidget *panel : pnlPanel)
        containers << panel;
    // The progress well's globes and the About icon are pictures of their own size.
    growPlaces(containers, growth, { m_progress, about->findChild<QWidget *>(QStringLiteral("Image1")) });
    imgcurtab->setTabWidth(static_cast<int>(std::lround(resources::tabPixels * growth.width())));
    const QSize grown = grownRect(QRect(QPoint(0, 0), ClientSize), growth).size();
    Picture1->setGeometry(grownRect(Picture1->geometry(), growth));
    setFixedSize(grown);
}

void frmMain::connectControls()
{
    auto *enterPresses = new EnterPressesButtons(this);
    for (size_t i = 0; i < cmdCd.size(); ++i) {
        connect(cmdCd[i], &QPushButton::clicked, this, [this, i] { cmdCd_Click(static_cast<int>(i)); });
        cmdCd[i]->installEventFilter(enterPresses);
    }
    connect(cmdGo, &QPushButton::clicked, this, &frmMain::cmdGo_Click);
    connect(files->cmdReset(), &QPushButton::clicked, this, &frmMain::cmdReset_Click);
    for (QPushButton *button : { cmdGo, files->cmdReset() })
        button->installEventFilter(enterPresses);
    connect(files->txtScale(), &QLineEdit::textChanged, this,
            [this](const QString &text) { m_host->scaleChanged(text); });

    connect(imgcurtab, &PictureLabel::released, this,
            [this](Qt::MouseButton, QPointF position) { imgcurtab_MouseUp(twipsFromPixels(position.x())); });
    connect(imgcurtab, &TabStrip::tabChosen, this, &frmMain::selectTab);

    connect(imgHelp, &PictureLabel::pressed, this, [this](Qt::MouseButton button) {
        if (button != Qt::LeftButton)
            return;
        m_helpPicture = 101;
        imgHelp->setDown(true);
    });
    connect(imgHelp, &PictureLabel::released, this, [this] {
        m_helpPicture = 100;
        imgHelp->setDown(false);
    });
    connect(imgHelp, &ActivatableLabel::activated, this, &frmMain::openHelp);
    connect(about->Label8(), &ActivatableLabel::activated, this, [this] { m_services.opener->open(webPageAddress()); });
    connect(about->Label9(), &ActivatableLabel::activated, this, [this] { m_services.opener->open(mailLink()); });

    // A style box and its partner exclude each other: a click on one clears the other, with
    // any mouse button or from the keyboard.
    for (QCheckBox *box : { fontFill->chkSmall(), fontFill->chkLarge(), fontFill->chkSub(), fontFill->chkSup() }) {
        box->installEventFilter(this);
        connect(box, &QCheckBox::clicked, this, [this, box] { clearPartner(box); });
    }

    const auto enabling = [](QCheckBox *box, QWidget *field, QPushButton *button) {
        connect(box, &QCheckBox::stateChanged, field, [field, button](int state) {
            if (state == Qt::Unchecked || state == Qt::Checked) {
                field->setEnabled(state == Qt::Checked);
                button->setEnabled(state == Qt::Checked);
            }
        });
    };
    enabling(webPage->chkBgimage(), webPage->txtBgimage(), webPage->cmdCd4());
    enabling(fontFill->chkAscii(), fontFill->txtAscii(), fontFill->cmdCd5());

    files->txtPicfile()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(files->txtPicfile(), &QWidget::customContextMenuRequested, this, &frmMain::showPictureBoxMenu);
}

void frmMain::showPictureBoxMenu(QPoint at)
{
    // The box's own entries (Copy, Select All), then Paste Picture.
    QLineEdit *box = files->txtPicfile();
    QMenu *menu = box->createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addSeparator();
    QAction *paste = menu->addAction(QStringLiteral("&Paste Picture") + QLatin1Char('\t')
                                     + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText));
    paste->setObjectName(QStringLiteral("actPastePicture"));
    connect(paste, &QAction::triggered, this, &frmMain::pastePicture);
    menu->popup(box->mapToGlobal(at));
}

void frmMain::connectKeys()
{
    addTabSwitchKeys(this, [this](int step) { stepTab(step); });
    addPasteKeys(this, [this] { pastePicture(); });
    connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this, [this] {
        if (!running())
            openHelp();
    });
    for (const QKeySequence &keys : { QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_P) }) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, [this] {
            if (!running())
                cmdPreview_Click();
        });
    }
}

void frmMain::connectPreview()
{
    connect(files->cmdPreview(), &QPushButton::clicked, this, &frmMain::cmdPreview_Click);
    connect(m_previewTimer, &QTimer::timeout, this, &frmMain::refreshPreview);
    const auto changed = [this] { m_previewTimer->start(); };
    const auto pictureChanged = [this] {
        ++m_pictureVersion;
        m_previewTimer->start();
    };
    connect(files->txtPicfile(), &QLineEdit::textChanged, this, pictureChanged);
    connect(files->txtScale(), &QLineEdit::textChanged, this, pictureChanged);
    watchOptionControls(*Picture1, *this, changed, { files->txtPicfile(), files->txtScale() });
    connect(m_preview->tolerance(), &QSpinBox::valueChanged, this, changed);
}

void frmMain::cmdPreview_Click()
{
    const bool opening = !m_preview->isVisible();
    m_preview->show();
    m_preview->raise();
    m_preview->activateWindow();
    if (opening)
        refreshPreview();
}

bool frmMain::previewPending() const
{
    return m_previewTimer->isActive();
}

void frmMain::refreshPreview()
{
    if (!m_preview->isVisible())
        return;
    // A picture being decoded is not to be touched; the preview follows once it is in place.
    if (loadingPicture()) {
        m_previewTimer->start(10);
        return;
    }
    m_previewTimer->setInterval(0);
    PreviewRequest request;
    request.picture = m_picture;
    request.pictureVersion = m_pictureVersion;
    WindowOptions options = readOptions(optionControls());
    request.options = std::move(options.page);
    request.pageFile = options.run.htmlFile;
    request.asciiText = AsciiText;
    m_preview->showPage(std::move(request), m_picture.isLoaded() ? m_picture.size() : QSize());
}

void frmMain::setTabOrder()
{
    // One chain through every panel; the hidden panels' controls are skipped, so Tab runs
    // through the strip, the front panel, Launch Browser, GO and help.
    chainTabOrder({
        imgcurtab,
        cmdCd[0],
        files->txtScale(),
        cmdCd[1],
        files->cmdPreview(),
        webPage->txtTitle(),
        webPage->chkBgimage(),
        cmdCd[4],
        webPage->chkLink(),
        webPage->txtLink(),
        cmdCd[2],
        webPage->chkCenter(),
        cmdCd[3],
        fontFill->cboFsize(),
        fontFill->optFixtag()[0],
        fontFill->optFixtag()[1],
        fontFill->optFixtag()[2],
        fontFill->optFixtag()[3],
        fontFill->txtFill(),
        fontFill->chkAscii(),
        cmdCd[5],
        fontFill->chkBold(),
        fontFill->chkItalic(),
        fontFill->chkUnder(),
        fontFill->chkStrike(),
        fontFill->chkSmall(),
        fontFill->chkLarge(),
        fontFill->chkSub(),
        fontFill->chkSup(),
        extraHtml->txtAdd()[0],
        extraHtml->txtAdd()[1],
        extraHtml->txtAdd()[2],
        about->Label8(),
        about->Label9(),
        chkLbrowser,
        cmdGo,
        imgHelp,
        // The boxes only a click or a mnemonic reaches keep their place after the rest.
        files->txtPicfile(),
        files->txtHtmlfile(),
        webPage->txtBgcolor(),
        fontFill->txtFontface(),
    });
}

PageOptions frmMain::pageOptions() const
{
    return readOptions(optionControls()).page;
}

RunRequest frmMain::runRequest() const
{
    return readOptions(optionControls()).run;
}

int frmMain::stripPicture() const
{
    return imgcurtab->current() + 1;
}

int frmMain::frontPanel() const
{
    return imgcurtab->current();
}

bool frmMain::running() const
{
    return m_run->running();
}

void frmMain::setEventSlice(qint64 milliseconds)
{
    m_run->setEventSlice(milliseconds);
}

void frmMain::cmdCd_Click(int index)
{
    m_choosers->open(index);
}

void frmMain::imgcurtab_MouseUp(int x)
{
    const int tab = imgcurtab->tabAt(x);
    if (tab >= 0)
        selectTab(tab);
}

void frmMain::stepTab(int step)
{
    if (!running())
        selectTab((frontPanel() + TabCount + step) % TabCount);
}

void frmMain::selectTab(int tab)
{
    assert(tab >= 0 && tab < TabCount && "a tab of the strip");
    QWidget *focused = QApplication::focusWidget();
    const bool focusOnPanel = focused && pnlPanel[static_cast<size_t>(frontPanel())]->isAncestorOf(focused);
    imgcurtab->setCurrent(tab);
    // A switch from inside a panel (Ctrl+Tab) puts the focus on the strip, on the new tab,
    // before the old panel hides: hiding it with the focus inside would pass the focus on
    // through its neighbours first.
    if (focusOnPanel)
        imgcurtab->setFocus(Qt::TabFocusReason);
    QWidget *front = pnlPanel[static_cast<size_t>(tab)];
    // Only the panel in front is shown: the others' controls take no focus and are reported
    // as hidden to assistive technology.
    front->show();
    front->raise();
    for (QWidget *panel : pnlPanel) {
        if (panel != front)
            panel->hide();
    }
}

void frmMain::cmdGo_Click()
{
    if (running() || !m_reports->checkRunInputs())
        return;

    const WindowOptions options = readOptions(optionControls());
    const QString &path = options.run.htmlFile;
    const platform::PageWriteResult result
        = m_run->run(m_picture, options.page, AsciiText, path, { options.run.pictureFile, options.run.asciiFile });

    if (m_closeAfterRun) {
        close();
        return;
    }
    // The controls were inert during the run, so the focus goes back to GO, and the result is
    // told to assistive technology as well as shown.
    cmdGo->setFocus(Qt::OtherFocusReason);
    if (!result.ok()) {
        // A run that was stopped keeps the old page and says nothing.
        if (!result.failure().isStopped()) {
            m_status->announce(result.failure().message());
            m_services.messages->showWarning(inputs::ErrorTitle, result.failure().message());
        }
        return;
    }
    m_status->announce(QStringLiteral("Page written: %1").arg(QFileInfo(path).fileName()));
    // A metafile or SVG drawn only in part: the page is written, and the note says what is missing.
    if (!m_run->note().isEmpty())
        m_services.messages->showWarning(QStringLiteral("Tessik - Warning"), m_run->note());
    if (options.run.launchBrowser)
        m_services.opener->open(path);
}

void frmMain::cmdReset_Click()
{
    m_picture.clear();
    AsciiText.clear();
    m_choosers->forgetAsciiFile();
    showOptions(optionControls(), WindowOptions {});
    m_host->showWorkingSize();
    // Without a picture there is nothing to scale.
    files->txtScale()->setEnabled(false);
    ++m_pictureVersion;
    m_previewTimer->start();
}

void frmMain::clearPartner(QObject *styleBox)
{
    const std::array<std::pair<QCheckBox *, QCheckBox *>, 4> partners = { {
        { fontFill->chkSmall(), fontFill->chkLarge() },
        { fontFill->chkLarge(), fontFill->chkSmall() },
        { fontFill->chkSub(), fontFill->chkSup() },
        { fontFill->chkSup(), fontFill->chkSub() },
    } };
    for (const auto &[box, partner] : partners) {
        if (box == styleBox && partner->isChecked())
            partner->setChecked(false);
    }
}

void frmMain::openHelp()
{
    const QString page = findHelpPage(m_programFolder);
    if (page.isEmpty()) {
        m_services.messages->showWarning(inputs::ErrorTitle, helpPageMissingMessage(m_programFolder));
        return;
    }
    m_services.opener->open(page);
}

void frmMain::openPicture(const QString &path)
{
    if (!running())
        m_choosers->acceptPicture(path);
}

void frmMain::pastePicture()
{
    if (running())
        return;
    const QMimeData *held = QGuiApplication::clipboard()->mimeData();
    if (!held) {
        m_services.messages->showWarning(inputs::ErrorTitle, nothingToPasteMessage());
        return;
    }
    takeMimePicture(*held, readMimePicture(*held, TextPaths::Read), PictureOrigin::Clipboard, *m_host, *m_choosers,
                    *m_services.messages);
}

bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease)
        clearPartner(watched);
    return QWidget::eventFilter(watched, event);
}

void frmMain::closeEvent(QCloseEvent *event)
{
    if (running()) {
        // Stop the run first; the window closes once it has unwound and the old page is back.
        m_run->requestStop();
        m_closeAfterRun = true;
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

bool frmMain::acceptDrag(QDropEvent *event)
{
    if (running() || !mayTakeDrop(*event)) {
        event->ignore();
        return false;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

void frmMain::dragEnterEvent(QDragEnterEvent *event)
{
    acceptDrag(event);
}

void frmMain::dragMoveEvent(QDragMoveEvent *event)
{
    acceptDrag(event);
}

void frmMain::dropEvent(QDropEvent *event)
{
    if (!acceptDrag(event))
        return;
    const QMimeData &dropped = *event->mimeData();
    takeMimePicture(dropped, readMimePicture(dropped, TextPaths::Ignored), PictureOrigin::Drop, *m_host, *m_choosers,
                    *m_services.messages);
}

} // namespace tessik::window
