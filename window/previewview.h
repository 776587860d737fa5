// SPDX-License-Identifier: MIT
#pragma once

#include "previewengine.h"

#include <QAbstractScrollArea>
#include <QHash>

#include <memory>
#include <optional>
#include <vector>

namespace tessik::window {

// The page as a browser shows it, drawn from tiles the preview's worker makes: only the tiles
// in sight are asked for, the ones drawn are kept for their scene and scale, and until a new
// scene's tiles come the old ones stay on screen. Scrolls with the wheel, by dragging the page
// with the left button and with the keys (arrows, Page Up and Down, Home and End); Ctrl with
// the wheel zooms about the pointer.
class PreviewView final : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit PreviewView(QWidget *parent = nullptr);
    ~PreviewView() override;

    // Shows a new page: the request goes to the worker. Size of the picture in cells and the
    // layout are known at once; the pixels follow.
    void show(PreviewRequest request, QSize cells);

    // Screen pixels to a CSS pixel (1 is 100 %).
    double zoom() const { return m_zoom; }
    void setZoom(double zoom, QPointF anchor = QPointF(-1, -1));
    void zoomIn();
    void zoomOut();
    // The zoom at which the whole page shows in the view.
    double fitZoom() const;

    // True when every tile in sight is of the page shown last.
    bool complete() const;
    // The page's size in CSS pixels at the view's width.
    QSizeF pageSize() const;
    PreviewEngine &engine() { return *m_engine; }

    static constexpr double MinZoom = 1.0 / 64;
    static constexpr double MaxZoom = 8;

signals:
    void zoomChanged(double zoom);
    // The page now shown has been drawn in full, as far as it is in sight.
    void drawn();
    // The page's written size in bytes is known (see PreviewEngine).
    void bytesCounted(quint64 bytes);
    // The canvas could not be built: why.
    void failed(const QString &error);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent *event) override;

private:
    double ratio() const;
    double scale() const { return m_zoom * ratio(); }
    void updateScrollBars();
    std::vector<TileKey> tilesInSight() const;
    void askForTiles();
    void takeTile(quint64 id, const TileKey &key, const QImage &image);

    std::unique_ptr<PreviewEngine> m_engine;
    double m_zoom = 1;
    CellLayout m_layout;
    QSize m_cells;
    QColor m_pageColor = Qt::white;
    bool m_centred = false;
    uint64_t m_shown = 0; // the scene last asked for
    uint64_t m_ready = 0; // the last scene the worker has made
    QHash<TileKey, QImage> m_tiles; // of the scene m_tilesScene
    uint64_t m_tilesScene = 0;
    QHash<TileKey, QImage> m_oldTiles; // of the scene before, shown until the new tiles come
    bool m_drawnTold = false;
    std::optional<QPoint> m_dragFrom; // where a drag of the page last was
    std::vector<TileKey> m_asked; // the tiles asked for last
    std::optional<PreviewRequest> m_request; // the page shown, asked again when centred rows move
};

// The body width a view `viewWidth` screen pixels wide gives at `zoom`.
double bodyWidthAt(double viewWidth, double zoom);

} // namespace tessik::window
