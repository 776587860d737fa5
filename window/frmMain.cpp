#include "frmMain.h"

#include "dialogs.h"
#include "documentopener.h"
#include "helplocation.h"
#include "modColor.h"
#include "pageoptions.h"
#include "pagewriter.h"
#include "panels.h"
#include "picturelabel.h"
#include "progressdisplay.h"
#include "tabstrip.h"
#include "tessikresources.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QUrl>
#include <QValidator>

#include <algorithm>

#ifndef TESSIK_WEB_PAGE
#define TESSIK_WEB_PAGE "http://www.example.org/software/tessik/index.html"
#endif
#ifndef TESSIK_MAIL_ADDRESS
#define TESSIK_MAIL_ADDRESS "tessik@example.org"
#endif

namespace tessik::window {

using inputs::Field;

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

// How long a run works between two looks at the window's events, in milliseconds: often
// enough for the window to repaint and the cover to move smoothly, rarely enough to cost the
// run nothing measurable.
constexpr qint64 EventSlice = 40;

// The scale box keeps digits only, at most three, whether typed or pasted: whatever else
// arrives is taken out before the box shows it, and a change that would make more than three
// digits is refused. (The box's own length limit would cut pasted text before its letters
// are taken out, so the limit is kept here.)
class ScaleValidator final : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString &input, int &position) const override
    {
        const auto digits = std::count_if(input.cbegin(), input.cend(),
                                          [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
        if (digits > MaxScaleDigits)
            return Invalid;
        position = static_cast<int>(inputs::scaleTextFilter(QStringView(input).left(position)).size());
        input = inputs::scaleTextFilter(input);
        return Acceptable;
    }

    static constexpr qsizetype MaxScaleDigits = 3;
};

std::string utf8(const QString &text)
{
    return text.toStdString();
}

} // namespace

frmMain::frmMain(Services services, QWidget *parent)
    : QWidget(parent,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , m_services(services)
    , m_eventSlice(EventSlice)
    , m_programFolder(QCoreApplication::applicationDirPath())
{
    setObjectName(QStringLiteral("frmMain"));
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
    inputs::InputHost &host = *this;
    m_choosers = std::make_unique<inputs::Choosers>(
        host,
        inputs::Choosers::Dialogs { *m_services.files, *m_services.colors, *m_services.fonts, *m_services.messages });
    m_reports = std::make_unique<inputs::Reports>(host, *m_choosers, *m_services.messages);

    buildWindow();
    connectControls();
    setTabOrder();

    // The load step: centred on the screen (again when first shown, once the frame's size is
    // known), the browser's own face, the first size, the window icon, and the tt pair.
    centreOnScreen();
    fontFill->txtFontface->setText(inputs::BrowserDefault);
    fontFill->cboFsize->setCurrentIndex(0);
    setWindowIcon(resources::icon(100));
    FixTagOpen = QStringLiteral("<tt>");
    FixTagClose = QStringLiteral("</tt>");
}

frmMain::~frmMain() = default;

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

    auto *frameSides = new PictureLabel(Picture1);
    frameSides->setObjectName(QStringLiteral("Image2"));
    frameSides->setGeometry(4, 24, 409, 178);
    frameSides->setScaledContents(true);
    frameSides->setPixmap(resources::windowPicture(resources::WindowPicture::FrameSides));
    auto *frameBottom = new PictureLabel(Picture1);
    frameBottom->setObjectName(QStringLiteral("Image3"));
    frameBottom->setGeometry(4, 200, 409, 3);
    frameBottom->setPixmap(resources::windowPicture(resources::WindowPicture::FrameBottom));

    imgcurtab = new PictureLabel(Picture1);
    imgcurtab->setObjectName(QStringLiteral("imgcurtab"));
    imgcurtab->setGeometry(4, 4, 389, 23);
    imgcurtab->setPixmap(resources::bitmap(1));

    imgHelp = new PictureLabel(Picture1);
    imgHelp->setObjectName(QStringLiteral("imgHelp"));
    imgHelp->setGeometry(393, 4, 20, 23);
    imgHelp->setPixmap(resources::bitmap(100));
    imgHelp->setToolTip(QStringLiteral("Help"));

    files = new FilesPanel(Picture1);
    webPage = new WebPagePanel(Picture1);
    fontFill = new FontFillPanel(Picture1);
    extraHtml = new ExtraHtmlPanel(Picture1);
    about = new AboutPanel(Picture1);
    pnlPanel = { files, webPage, fontFill, extraHtml, about };
    for (size_t i = 0; i < pnlPanel.size(); ++i)
        pnlPanel[i]->setGeometry(i == 0 ? 7 : 8, 28, 401, i == 2 ? 137 : 133);
    cmdCd = { files->cmdCd0, files->cmdCd1, webPage->cmdCd2, fontFill->cmdCd3, webPage->cmdCd4, fontFill->cmdCd5 };

    progress = new ProgressDisplay(Picture1);
    progress->setGeometry(16, 168, 249, 25);

    chkLbrowser = new QCheckBox(QStringLiteral("Launch\nBrowser"), Picture1);
    chkLbrowser->setObjectName(QStringLiteral("chkLbrowser"));
    chkLbrowser->setGeometry(278, 168, 74, 25);

    cmdGo = new QPushButton(QStringLiteral("GO"), Picture1);
    cmdGo->setObjectName(QStringLiteral("cmdGo"));
    cmdGo->setGeometry(356, 168, 45, 25);
    cmdGo->setAutoDefault(false);

    files->txtScale->setValidator(new ScaleValidator(files->txtScale));
    setSwatch(0);
    // The panels come in front of the frame; Files starts in front.
    selectTab(0);
}

void frmMain::connectControls()
{
    for (size_t i = 0; i < cmdCd.size(); ++i)
        connect(cmdCd[i], &QPushButton::clicked, this, [this, i] { cmdCd_Click(static_cast<int>(i)); });
    connect(cmdGo, &QPushButton::clicked, this, &frmMain::cmdGo_Click);
    connect(files->cmdReset, &QPushButton::clicked, this, &frmMain::cmdReset_Click);
    connect(files->txtScale, &QLineEdit::textChanged, this, &frmMain::scaleChanged);
    files->txtScale->installEventFilter(this);

    connect(imgcurtab, &PictureLabel::released, this,
            [this](Qt::MouseButton, QPointF position) { imgcurtab_MouseUp(twipsFromPixels(position.x())); });

    connect(imgHelp, &PictureLabel::pressed, this, [this] {
        m_helpPicture = 101;
        imgHelp->setPixmap(resources::bitmap(101));
    });
    connect(imgHelp, &PictureLabel::released, this, [this] {
        m_helpPicture = 100;
        imgHelp->setPixmap(resources::bitmap(100));
        openHelp();
    });
    connect(about->Label8, &PictureLabel::released, this, [this](Qt::MouseButton button) {
        if (button == Qt::LeftButton)
            m_services.opener->open(webPageAddress());
    });
    connect(about->Label9, &PictureLabel::released, this, [this](Qt::MouseButton button) {
        if (button == Qt::LeftButton)
            m_services.opener->open(mailLink());
    });

    // A style box and its partner exclude each other: a click on one clears the other, with
    // any mouse button or from the keyboard.
    for (QCheckBox *box : { fontFill->chkSmall, fontFill->chkLarge, fontFill->chkSub, fontFill->chkSup }) {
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
    enabling(webPage->chkBgimage, webPage->txtBgimage, webPage->cmdCd4);
    enabling(fontFill->chkAscii, fontFill->txtAscii, fontFill->cmdCd5);

    for (size_t i = 0; i < fontFill->optFixtag.size(); ++i) {
        connect(fontFill->optFixtag[i], &QRadioButton::toggled, this, [this, i](bool checked) {
            if (!checked)
                return;
            if (const std::optional<FixedTagPair> pair = fixedTagPair(static_cast<int>(i))) {
                FixTagOpen = QString::fromUtf8(pair->open.data(), static_cast<qsizetype>(pair->open.size()));
                FixTagClose = QString::fromUtf8(pair->close.data(), static_cast<qsizetype>(pair->close.size()));
            }
        });
    }
}

void frmMain::setTabOrder()
{
    const std::array<QWidget *, 32> order = {
        cmdCd[0],
        files->txtScale,
        cmdCd[1],
        chkLbrowser,
        cmdGo,
        webPage->txtTitle,
        webPage->chkBgimage,
        cmdCd[4],
        cmdCd[2],
        webPage->chkLink,
        webPage->txtLink,
        webPage->chkCenter,
        cmdCd[3],
        fontFill->cboFsize,
        fontFill->chkBold,
        fontFill->chkItalic,
        fontFill->chkUnder,
        fontFill->txtFill,
        fontFill->chkAscii,
        cmdCd[5],
        extraHtml->txtAdd[0],
        extraHtml->txtAdd[1],
        extraHtml->txtAdd[2],
        fontFill->chkStrike,
        fontFill->chkSmall,
        fontFill->chkLarge,
        fontFill->chkSub,
        fontFill->chkSup,
        fontFill->optFixtag[0],
        fontFill->optFixtag[1],
        fontFill->optFixtag[2],
        fontFill->optFixtag[3],
    };
    for (size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

PageOptions frmMain::pageOptions() const
{
    PageOptions options;
    options.pictureFile = utf8(files->txtPicfile->text());
    options.htmlFile = utf8(files->txtHtmlfile->text());
    options.scale = utf8(files->txtScale->text());
    options.title = utf8(webPage->txtTitle->text());
    options.useBackgroundImage = webPage->chkBgimage->isChecked();
    options.backgroundImage = utf8(webPage->txtBgimage->text());
    options.addLink = webPage->chkLink->isChecked();
    options.linkAddress = utf8(webPage->txtLink->text());
    options.backgroundColor = utf8(webPage->txtBgcolor->text());
    options.center = webPage->chkCenter->isChecked();
    options.fixTagOpen = utf8(FixTagOpen);
    options.fixTagClose = utf8(FixTagClose);
    options.fontFace = utf8(fontFill->txtFontface->text());
    options.fontSize = utf8(fontFill->cboFsize->currentText());
    options.fill = utf8(fontFill->txtFill->text());
    options.useAscii = fontFill->chkAscii->isChecked();
    options.asciiFile = utf8(fontFill->txtAscii->text());
    options.bold = fontFill->chkBold->isChecked();
    options.italic = fontFill->chkItalic->isChecked();
    options.underline = fontFill->chkUnder->isChecked();
    options.strike = fontFill->chkStrike->isChecked();
    options.small = fontFill->chkSmall->isChecked();
    options.large = fontFill->chkLarge->isChecked();
    options.subscript = fontFill->chkSub->isChecked();
    options.superscript = fontFill->chkSup->isChecked();
    options.headTags = utf8(extraHtml->txtAdd[0]->toPlainText());
    options.beforePicture = utf8(extraHtml->txtAdd[1]->toPlainText());
    options.afterPicture = utf8(extraHtml->txtAdd[2]->toPlainText());
    options.launchBrowser = chkLbrowser->isChecked();
    return options;
}

void frmMain::cmdCd_Click(int index)
{
    m_choosers->open(index);
}

void frmMain::imgcurtab_MouseUp(int x)
{
    const int tab = tabForTwips(x);
    if (tab >= 0)
        selectTab(tab);
}

void frmMain::selectTab(int tab)
{
    m_stripPicture = tab + 1;
    imgcurtab->setPixmap(resources::bitmap(m_stripPicture));
    m_frontPanel = tab;
    pnlPanel[static_cast<size_t>(tab)]->raise();
}

void frmMain::cmdGo_Click()
{
    if (m_running || !m_reports->checkRunInputs())
        return;

    const QString path = files->txtHtmlfile->text();
    const PageOptions options = pageOptions();
    const inputs::CanvasResult canvas = m_picture.canvas();
    if (!canvas.ok()) {
        m_services.messages->showWarning(inputs::ErrorTitle, canvas.error);
        return;
    }

    m_running = true;
    m_stopRequested = false;
    Picture1->setEnabled(false);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    m_clock.start();
    const platform::PageWriteResult result
        = platform::writePageFile(canvas.canvas.view(), options, AsciiText, path,
                                  [this](uint64_t done, uint64_t total) { return onRunProgress(done, total); });
    Picture1->setEnabled(true);
    progress->setPosition(0);
    QApplication::restoreOverrideCursor();
    m_running = false;

    if (m_closeAfterRun) {
        close();
        return;
    }
    if (result.outcome == platform::PageWriteResult::Outcome::Failed) {
        m_services.messages->showWarning(inputs::ErrorTitle, result.error);
        return;
    }
    // A metafile drawn only in part: the page is written, and the note says what is missing.
    if (result.written() && !canvas.note.isEmpty())
        m_services.messages->showWarning(QStringLiteral("Tessik - Warning"), canvas.note);
    if (result.written() && chkLbrowser->isChecked())
        m_services.opener->open(path);
}

bool frmMain::onRunProgress(uint64_t done, uint64_t total)
{
    const int position = total == 0 ? 0 : static_cast<int>(done * ProgressDisplay::Travel / total);
    if (position != progress->position())
        progress->setPosition(position);
    // The window's events are let through once per time slice, never per row or pixel, so a
    // large picture is not slowed down by repainting.
    if (m_clock.elapsed() >= m_eventSlice) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        m_clock.restart();
    }
    return !m_stopRequested;
}

void frmMain::cmdReset_Click()
{
    files->txtPicfile->clear();
    files->txtScale->setText(QStringLiteral("100"));
    files->txtHtmlfile->clear();
    webPage->txtTitle->setText(QStringLiteral("Untitled"));
    webPage->txtBgimage->clear();
    webPage->txtBgcolor->setText(QStringLiteral("000000"));
    webPage->txtLink->setText(QStringLiteral("http://"));
    fontFill->txtFontface->setText(inputs::BrowserDefault);
    fontFill->txtAscii->clear();
    for (QPlainTextEdit *box : extraHtml->txtAdd)
        box->clear();
    fontFill->txtFill->setText(QStringLiteral("XX"));
    m_picture.clear();
    showWorkingSize();
    // Without a picture there is nothing to scale.
    files->txtScale->setEnabled(false);
    AsciiText.clear();
    m_choosers->forgetAsciiFile();
    for (QCheckBox *box : { webPage->chkBgimage, webPage->chkLink, webPage->chkCenter, chkLbrowser })
        box->setChecked(false);
    setSwatch(0);
    fontFill->cboFsize->setCurrentIndex(0);
    for (QCheckBox *box :
         { fontFill->chkBold, fontFill->chkItalic, fontFill->chkUnder, fontFill->chkStrike, fontFill->chkAscii,
           fontFill->chkSmall, fontFill->chkLarge, fontFill->chkSub, fontFill->chkSup })
        box->setChecked(false);
    fontFill->optFixtag[0]->setChecked(true);
}

void frmMain::scaleChanged(const QString &text)
{
    m_picture.setScaleText(text);
    showWorkingSize();
}

void frmMain::showWorkingSize()
{
    if (!m_picture.isLoaded()) {
        files->lblHt->clear();
        files->lblWt->clear();
        return;
    }
    const QSize size = m_picture.size();
    files->lblHt->setText(QString::number(size.height()));
    files->lblWt->setText(QString::number(size.width()));
}

void frmMain::setSwatch(uint32_t color)
{
    QPalette palette = webPage->picBgcolor->palette();
    palette.setColor(QPalette::Window,
                     QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                            static_cast<int>((color >> 16) & 0xFF)));
    webPage->picBgcolor->setPalette(palette);
}

void frmMain::clearPartner(QObject *styleBox)
{
    const std::array<std::pair<QCheckBox *, QCheckBox *>, 4> partners = { {
        { fontFill->chkSmall, fontFill->chkLarge },
        { fontFill->chkLarge, fontFill->chkSmall },
        { fontFill->chkSub, fontFill->chkSup },
        { fontFill->chkSup, fontFill->chkSub },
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
    if (!m_running)
        m_choosers->acceptPicture(path);
}

bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease && watched != files->txtScale)
        clearPartner(watched);
    if (watched == files->txtScale && event->type() == QEvent::KeyPress) {
        // Typed characters other than digits and backspace never reach the box; editing and
        // shortcut keys (arrows, Delete, Ctrl+V) do, and the box's validator filters pastes.
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        if (text.size() == 1 && text.at(0).unicode() >= 32 && !(key->modifiers() & Qt::ControlModifier)
            && inputs::scaleKeyFilter(text.at(0).unicode()) == 0)
            return true;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void frmMain::closeEvent(QCloseEvent *event)
{
    if (m_running) {
        // Stop the run first; the window closes once it has unwound and the old page is back.
        m_stopRequested = true;
        m_closeAfterRun = true;
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

namespace {

QString droppedPicture(const QMimeData *data)
{
    if (!data || !data->hasUrls() || data->urls().size() != 1 || !data->urls().constFirst().isLocalFile())
        return {};
    return data->urls().constFirst().toLocalFile();
}

} // namespace

void frmMain::dragEnterEvent(QDragEnterEvent *event)
{
    if (!m_running && !droppedPicture(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void frmMain::dropEvent(QDropEvent *event)
{
    const QString path = droppedPicture(event->mimeData());
    if (m_running || path.isEmpty())
        return;
    event->acceptProposedAction();
    m_choosers->acceptPicture(path);
}

QLineEdit *frmMain::fieldBox(Field field) const
{
    switch (field) {
    case Field::PictureFile:
        return files->txtPicfile;
    case Field::HtmlFile:
        return files->txtHtmlfile;
    case Field::BackgroundImage:
        return webPage->txtBgimage;
    case Field::BackgroundColor:
        return webPage->txtBgcolor;
    case Field::FontFace:
        return fontFill->txtFontface;
    case Field::Fill:
        return fontFill->txtFill;
    case Field::AsciiFile:
        return fontFill->txtAscii;
    }
    return nullptr;
}

QString frmMain::fieldText(Field field) const
{
    const QLineEdit *box = fieldBox(field);
    return box ? box->text() : QString();
}

void frmMain::setFieldText(Field field, const QString &text)
{
    if (QLineEdit *box = fieldBox(field)) {
        const bool isPath = field == Field::PictureFile || field == Field::HtmlFile || field == Field::BackgroundImage
            || field == Field::AsciiFile;
        box->setText(isPath ? QDir::toNativeSeparators(text) : text);
        // A long path shows its end, where the file's name is.
        box->setCursorPosition(isPath ? static_cast<int>(box->text().size()) : 0);
    }
}

void frmMain::setSwatchColor(uint32_t color)
{
    setSwatch(color);
}

QString frmMain::loadPicture(const QString &path)
{
    if (const QString error = m_picture.load(path); !error.isEmpty())
        return error;
    setFieldText(Field::PictureFile, path);
    files->txtScale->setEnabled(true);
    // A new picture always starts at its natural size, also when the box read "100" already.
    const QSignalBlocker blocker(files->txtScale);
    files->txtScale->setText(QStringLiteral("100"));
    scaleChanged(files->txtScale->text());
    return {};
}

void frmMain::setAsciiText(std::string text)
{
    AsciiText = std::move(text);
}

} // namespace tessik::window
