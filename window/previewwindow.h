// SPDX-License-Identifier: MIT
#pragma once

#include "previewengine.h"

#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QSpinBox;

namespace tessik::window {

class PreviewView;
class StatusAnnouncer;

// The preview window: the page as a browser shows it (previewview.h), zoom buttons above it
// (Zoom Out, Zoom In, Fit, 100 %; Ctrl+- and Ctrl++ or Ctrl+= too), and below it a status line
// with the page's size in cells and the bytes GO will write, beside the colour tolerance. The
// tolerance box is one of the page's option controls: the main window reads it and shows it
// like the others. Resizable and not modal; Escape closes it.
class PreviewWindow final : public QWidget
{
    Q_OBJECT

public:
    explicit PreviewWindow(QWidget *parent = nullptr);
    ~PreviewWindow() override;

    // Shows the page of `request`, whose picture is `cells` cells (none without a picture).
    void showPage(PreviewRequest request, QSize cells);

    QSpinBox *tolerance() const { return m_tolerance; }
    PreviewView *view() const { return m_view; }
    // The bytes the page shown will have, once counted.
    std::optional<quint64> byteCount() const { return m_bytes; }
    QString sizeText() const;
    QString bytesText() const;

    void zoomToFit();
    void zoomToActualSize();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showZoom(double zoom);
    void showStatus();

    PreviewView *m_view;
    QPushButton *m_zoomOut;
    QPushButton *m_zoomIn;
    QPushButton *m_fit;
    QPushButton *m_actualSize;
    QLabel *m_zoomShown;
    QLabel *m_size;
    QLabel *m_byteShown;
    QSpinBox *m_tolerance;
    StatusAnnouncer *m_status;
    QSize m_cells;
    QString m_error;
    std::optional<quint64> m_bytes;
    bool m_announceNext = true;
};

} // namespace tessik::window
