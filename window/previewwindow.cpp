// SPDX-License-Identifier: MIT
#include "previewwindow.h"

#include "previewview.h"
#include "runmerger.h"
#include "statusannouncer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace tessik::window {

namespace {

// Builds a preview window around a PreviewView and keeps its labels in step with it. Buttons and
// shortcuts call the view's zoom methods, and the zoom label changes only when the view reports a
// new zoom. showPage clears the last page's byte count and error before passing the page on; the
// view's signals fill them in later. showStatus derives all status and accessibility text from the
// cell size, byte count and error, so it must run after any of them changes.
QPushButton *toolButton(QWidget *parent, const QString &name, const QString &text, const QString &accessibleName,
                        const QString &tip)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    button->setAccessibleName(accessibleName);
    button->setToolTip(tip);
    return button;
}

} // namespace

PreviewWindow::PreviewWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmPreview"));
    setWindowTitle(QStringLiteral("Tessik - Preview"));
    // Closing only hides the window, so it keeps its page and can be shown again.
    setAttribute(Qt::WA_DeleteOnClose, false);

    m_zoomOut = toolButton(this, QStringLiteral("cmdZoomOut"), QStringLiteral("Zoom &Out"), QStringLiteral("Zoom out"),
                           QStringLiteral("Zoom out (Ctrl+-)"));
    m_zoomIn = toolButton(this, QStringLiteral("cmdZoomIn"), QStringLiteral("Zoom &In"), QStringLiteral("Zoom in"),
                          QStringLiteral("Zoom in (Ctrl++)"));
    m_fit = toolButton(this, QStringLiteral("cmdFit"), QStringLiteral("&Fit"), QStringLiteral("Fit the page"),
                       QStringLiteral("Show the whole page"));
    m_actualSize = toolButton(this, QStringLiteral("cmdActualSize"), QStringLiteral("&100 %"),
                              QStringLiteral("Actual size"), QStringLiteral("Show the page at its own size"));
    m_zoomShown = new QLabel(this);
    m_zoomShown->setObjectName(QStringLiteral("lblZoom"));
    // Room for the widest text keeps the label from changing width as the zoom changes; the view's
    // largest zoom, 8, reads "800 %".
    m_zoomShown->setMinimumWidth(m_zoomShown->fontMetrics().horizontalAdvance(QStringLiteral("10000 %")));

    m_view = new PreviewView(this);
    m_view->setMinimumSize(160, 120);

    m_size = new QLabel(this);
    m_size->setObjectName(QStringLiteral("lblCells"));
    m_byteShown = new QLabel(this);
    m_byteShown->setObjectName(QStringLiteral("lblBytes"));
    m_tolerance = new QSpinBox(this);
    m_tolerance->setObjectName(QStringLiteral("spnTolerance"));
    m_tolerance->setRange(0, RunMerger::MaxTolerance);
    m_tolerance->setAccessibleName(QStringLiteral("Colour tolerance"));
    m_tolerance->setToolTip(
        QStringLiteral("Neighbouring cells this close in colour share one colour tag: a smaller page (0 writes every "
                       "colour exactly)"));
    auto *toleranceCaption = new QLabel(QStringLiteral("Colour &tolerance:"), this);
    // The buddy makes the caption's Alt+T shortcut move the focus to the spin box.
    toleranceCaption->setBuddy(m_tolerance);
    m_status = new StatusAnnouncer(this);
    m_status->setObjectName(QStringLiteral("lblPreviewStatus"));

    auto *tools = new QHBoxLayout;
    for (QWidget *widget : std::initializer_list<QWidget *> { m_zoomOut, m_zoomIn, m_fit, m_actualSize, m_zoomShown })
        tools->addWidget(widget);
    tools->addStretch(1);
    auto *status = new QHBoxLayout;
    status->addWidget(m_size);
    status->addSpacing(12);
    // The stretch gives the byte text all spare width, which pushes the tolerance to the right
    // edge and leaves room for a long error message.
    status->addWidget(m_byteShown, 1);
    status->addWidget(toleranceCaption);
    status->addWidget(m_tolerance);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(tools);
    layout->addWidget(m_view, 1);
    layout->addLayout(status);

    connect(m_zoomOut, &QPushButton::clicked, m_view, &PreviewView::zoomOut);
    connect(m_zoomIn, &QPushButton::clicked, m_view, &PreviewView::zoomIn);
    connect(m_fit, &QPushButton::clicked, this, &PreviewWindow::zoomToFit);
    connect(m_actualSize, &QPushButton::clicked, this, &PreviewWindow::zoomToActualSize);
    // On many keyboards plus is Shift with the equals key, so Ctrl with equals zooms in without
    // Shift.
    for (const QKeySequence &keys : { QKeySequence(QKeySequence::ZoomIn), QKeySequence(Qt::CTRL | Qt::Key_Equal) })
        connect(new QShortcut(keys, this), &QShortcut::activated, m_view, &PreviewView::zoomIn);
    connect(new QShortcut(QKeySequence(QKeySequence::ZoomOut), this), &QShortcut::activated, m_view,
            &PreviewView::zoomOut);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_0), this), &QShortcut::activated, this,
            &PreviewWindow::zoomToActualSize);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);
    // The label follows the view's signal, not the buttons, so zooming with Ctrl and the wheel
    // updates it too.
    connect(m_view, &PreviewView::zoomChanged, this, &PreviewWindow::showZoom);
    connect(m_view, &PreviewView::bytesCounted, this, [this](quint64 bytes) {
        m_bytes = bytes;
        showStatus();
    });
    connect(m_view, &PreviewView::failed, this, [this](const QString &error) {
        m_error = error;
        showStatus();
    });

    setTabOrder(m_zoomOut, m_zoomIn);
    setTabOrder(m_zoomIn, m_fit);
    setTabOrder(m_fit, m_actualSize);
    setTabOrder(m_actualSize, m_view);
    setTabOrder(m_view, m_tolerance);
    // zoomChanged fires only on a change, so the starting zoom has to be shown by hand.
    showZoom(m_view->zoom());
    showStatus();
    resize(720, 520);
}

PreviewWindow::~PreviewWindow() = default;

void PreviewWindow::showPage(PreviewRequest request, QSize cells)
{
    m_cells = cells;
    // Both are cleared before the view gets the page, so a result reported during that call
    // wouldn't be wiped, and the old page's count can't appear beside the new cell size.
    m_bytes.reset();
    m_error.clear();
    m_view->show(std::move(request), cells);
    showStatus();
}

QString PreviewWindow::sizeText() const
{
    if (m_cells.isEmpty())
        return QStringLiteral("No picture");
    return QStringLiteral("%1 x %2 cells").arg(m_cells.width()).arg(m_cells.height());
}

// The order of the checks sets what wins: an error shows even when there is no picture, an empty
// picture shows nothing, and only a real picture without a count says it is still counting.
QString PreviewWindow::bytesText() const
{
    if (!m_error.isEmpty())
        return m_error;
    if (m_cells.isEmpty())
        return {};
    if (!m_bytes)
        return QStringLiteral("counting bytes...");
    return QStringLiteral("%1 bytes").arg(static_cast<qulonglong>(*m_bytes));
}

void PreviewWindow::showStatus()
{
    m_size->setText(sizeText());
    m_byteShown->setText(bytesText());
    const QString told = m_cells.isEmpty()
        ? QStringLiteral("Page preview, no picture")
        : QStringLiteral("Page preview, %1 x %2 cells").arg(m_cells.width()).arg(m_cells.height());
    m_view->setAccessibleName(told);
    m_view->setAccessibleDescription(bytesText());
    // Once the page's size is known in full after the window opened, a screen reader is told it.
    if (m_announceNext && isVisible() && (m_bytes || m_cells.isEmpty() || !m_error.isEmpty())) {
        // Clearing the flag makes this one announcement per showing of the window. Later pages
        // change the labels and the view's accessible text without being spoken, until showEvent
        // sets the flag again.
        m_announceNext = false;
        m_status->announce(told + QStringLiteral(", ") + bytesText());
    }
}

// Rounds to whole percent: two steps in from 1 give 1.5625, shown as 156 %, and the smallest zoom,
// 1/64, shows as 2 %. The view keeps the exact value.
void PreviewWindow::showZoom(double zoom)
{
    m_zoomShown->setText(QStringLiteral("%1 %").arg(std::lround(zoom * 100)));
    m_zoomShown->setAccessibleName(QStringLiteral("Zoom %1 percent").arg(std::lround(zoom * 100)));
}

// The fitting zoom is worked out once, for the view's present size; resizing the window later
// doesn't fit the page again.
void PreviewWindow::zoomToFit()
{
    m_view->setZoom(m_view->fitZoom());
}

void PreviewWindow::zoomToActualSize()
{
    m_view->setZoom(1);
}

// This only sets the flag. The words go out from the next showStatus that finds a byte count, an
// error or an empty picture.
void PreviewWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Opening the window tells a screen reader the page's size once it is known.
    m_announceNext = true;
    // With the focus on the view, the arrow, Page, Home and End keys scroll the page as soon as
    // the window opens.
    m_view->setFocus(Qt::OtherFocusReason);
}

} // namespace tessik::window
