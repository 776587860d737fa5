// SPDX-License-Identifier: MIT
#include "previewview.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessik::window {

namespace {

// Draws a scrollable page from image tiles that an engine makes in the background. A call to
// show() hands a request to the engine and keeps the id it returns. When sceneReady brings that id
// back, the tiles in sight are asked for, and takeTile stores each one for paintEvent. Scrolling,
// resizing and zooming recompute the tiles in sight and ask only for the missing ones. Tiles are
// keyed by index and scale, so a change of zoom or device pixel ratio makes them miss by itself.
constexpr double ZoomStep = 1.25;
constexpr qsizetype MaxTiles = 160;

} // namespace

// The margin comes off on both sides. A view 800 pixels wide at zoom 2 has 400 CSS pixels, less
// two margins; a view narrower than its margins gives 0, not a negative width.
double bodyWidthAt(double viewWidth, double zoom)
{
    return std::max(0.0, viewWidth / zoom - 2 * CellLayout::Margin);
}

PreviewView::PreviewView(QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_engine(std::make_unique<PreviewEngine>())
{
    setObjectName(QStringLiteral("previewView"));
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent fills the whole viewport itself, so Qt need not erase it first. Any change there
    // must go on covering every pixel.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_engine.get(), &PreviewEngine::sceneReady, this, [this](quint64 id, const QString &error) {
        // A scene overtaken by a later show() is dropped here, so m_ready only takes the id last
        // asked for.
        if (id != m_shown)
            return;
        m_ready = id;
        if (m_tilesScene != id) {
            // The former scene's tiles move aside instead of being dropped, so paintEvent can use
            // them until the new ones arrive.
            m_oldTiles = std::move(m_tiles);
            m_tiles.clear();
            m_tilesScene = id;
        }
        m_asked.clear();
        if (!error.isEmpty())
            emit failed(error);
        askForTiles();
        viewport()->update();
        // With an empty viewport at scroll position 0 no tile is in sight, so complete() is
        // already true and no tile need arrive to trigger drawn().
        if (complete() && !m_drawnTold) {
            m_drawnTold = true;
            emit drawn();
        }
    });
    connect(m_engine.get(), &PreviewEngine::tileReady, this, &PreviewView::takeTile);
    connect(m_engine.get(), &PreviewEngine::bytesCounted, this, [this](quint64 id, quint64 bytes) {
        if (id == m_shown)
            emit bytesCounted(bytes);
    });
}

PreviewView::~PreviewView() = default;

double PreviewView::ratio() const
{
    return devicePixelRatioF();
}

// The request is taken by value because setZoom and resizeEvent pass *m_request, which is
// overwritten below. m_tiles is left alone, so the former page stays on screen until the new scene
// is ready.
void PreviewView::show(PreviewRequest request, QSize cells)
{
    m_layout = cellLayout(request.options);
    m_cells = cells;
    const QColor page(QLatin1Char('#') + QString::fromStdString(request.options.backgroundColor));
    m_pageColor = page.isValid() ? page : QColor(Qt::white);
    m_centred = request.options.center;
    request.bodyWidth = bodyWidthAt(viewport()->width(), m_zoom);
    m_request = request;
    m_shown = m_engine->request(std::move(request));
    m_drawnTold = false;
    // Keys hold no scene id, so the new scene may need the very same list. Without clearing it,
    // askForTiles would take that list as already asked for.
    m_asked.clear();
    updateScrollBars();
    viewport()->update();
}

QSizeF PreviewView::pageSize() const
{
    return window::pageSize(m_layout, static_cast<size_t>(m_cells.width()), static_cast<size_t>(m_cells.height()),
                            viewport()->width() / m_zoom);
}

// The page is measured with a view width of 0, so the answer doesn't depend on the current zoom.
// The tighter side decides: a page of 1600 x 600 in a view of 800 x 600 gives min(0.5, 1) = 0.5.
// An empty page gives 1.
double PreviewView::fitZoom() const
{
    const QSizeF page
        = window::pageSize(m_layout, static_cast<size_t>(m_cells.width()), static_cast<size_t>(m_cells.height()), 0);
    if (page.isEmpty())
        return 1;
    const double fit = std::min(viewport()->width() / page.width(), viewport()->height() / page.height());
    return std::clamp(fit, MinZoom, MaxZoom);
}

void PreviewView::setZoom(double zoom, QPointF anchor)
{
    zoom = std::clamp(zoom, MinZoom, MaxZoom);
    if (zoom == m_zoom)
        return;
    // A negative x, as in the default argument, means the middle of the view.
    if (anchor.x() < 0)
        anchor = QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0);
    // The page point under the anchor must be taken before m_zoom changes. With scroll 100, anchor
    // 200 and zoom 1 it is 300; at zoom 2 the scroll becomes 600 - 200 = 400, and the point stays
    // put.
    const QPointF pagePoint((horizontalScrollBar()->value() + anchor.x()) / m_zoom,
                            (verticalScrollBar()->value() + anchor.y()) / m_zoom);
    m_zoom = zoom;
    // The ranges must grow first, as a scroll bar clamps setValue to its current range.
    updateScrollBars();
    horizontalScrollBar()->setValue(static_cast<int>(std::lround(pagePoint.x() * m_zoom - anchor.x())));
    verticalScrollBar()->setValue(static_cast<int>(std::lround(pagePoint.y() * m_zoom - anchor.y())));
    // A centred page depends on the body width, which changes with the zoom, so it needs a new
    // scene. Otherwise the same scene serves and only tiles of the new scale are needed.
    if (m_centred && m_request) {
        show(*m_request, m_cells);
    } else {
        m_drawnTold = false;
        askForTiles();
    }
    viewport()->update();
    emit zoomChanged(m_zoom);
}

void PreviewView::zoomIn()
{
    setZoom(m_zoom * ZoomStep);
}

void PreviewView::zoomOut()
{
    setZoom(m_zoom / ZoomStep);
}

void PreviewView::updateScrollBars()
{
    const QSizeF page = pageSize() * m_zoom;
    const QSize view = viewport()->size();
    // How far a page side reaches past the view, in whole pixels; a side not yet measured
    // (not finite) or beyond what a scroll bar holds gives a range it can hold.
    const auto overhang = [](double side, int shown) {
        if (!std::isfinite(side) || side <= shown)
            return 0;
        // Rounding up keeps a last partial pixel within reach: a side of 1000.2 in a view of 600
        // gives 401.
        return static_cast<int>(std::min(std::ceil(side) - shown, double(std::numeric_limits<int>::max() / 2)));
    };
    horizontalScrollBar()->setRange(0, overhang(page.width(), view.width()));
    verticalScrollBar()->setRange(0, overhang(page.height(), view.height()));
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setPageStep(view.height());
    horizontalScrollBar()->setSingleStep(24);
    verticalScrollBar()->setSingleStep(24);
}

// Works in device pixels, as tiles do, while scroll bars and viewport count logical ones. The - 1
// keeps out a tile that only starts where the view ends: from 0, a view two tiles wide gives
// columns 0 and 1, not 2.
std::vector<TileKey> PreviewView::tilesInSight() const
{
    const double r = ratio();
    const double left = horizontalScrollBar()->value() * r;
    const double top = verticalScrollBar()->value() * r;
    const double width = viewport()->width() * r;
    const double height = viewport()->height() * r;
    const int T = PreviewEngine::TileSize;
    const int firstColumn = static_cast<int>(std::floor(left / T));
    const int lastColumn = static_cast<int>(std::floor((left + width - 1) / T));
    const int firstRow = static_cast<int>(std::floor(top / T));
    const int lastRow = static_cast<int>(std::floor((top + height - 1) / T));
    std::vector<TileKey> tiles;
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column)
            tiles.push_back({ QPoint(column, row), scale() });
    }
    // From the middle out, so the middle of the view fills first.
    const QPointF middle((left + width / 2) / T - 0.5, (top + height / 2) / T - 0.5);
    std::stable_sort(tiles.begin(), tiles.end(), [middle](const TileKey &a, const TileKey &b) {
        const auto distance = [middle](const TileKey &key) {
            return std::hypot(key.index.x() - middle.x(), key.index.y() - middle.y());
        };
        return distance(a) < distance(b);
    });
    return tiles;
}

void PreviewView::askForTiles()
{
    if (m_ready != m_shown)
        return;
    std::vector<TileKey> missing;
    for (const TileKey &key : tilesInSight()) {
        if (!m_tiles.contains(key))
            missing.push_back(key);
    }
    // paintEvent calls this whenever a tile is missing, so without this check each repaint would
    // send the same request again.
    if (missing == m_asked)
        return;
    m_asked = missing;
    m_engine->requestTiles(m_shown, missing, ratio());
}

bool PreviewView::complete() const
{
    if (m_ready != m_shown || m_tilesScene != m_shown)
        return false;
    const std::vector<TileKey> tiles = tilesInSight();
    return std::all_of(tiles.begin(), tiles.end(), [this](const TileKey &key) { return m_tiles.contains(key); });
}

// The scales compare exactly, which works because keys are built from scale() too; a tile asked
// for before a zoom is dropped. Room is made before the insert, so the new tile can't be evicted
// at once. Tiles in sight at the current scale stay even above MaxTiles, as dropping them would
// only have them asked for again.
void PreviewView::takeTile(quint64 id, const TileKey &key, const QImage &image)
{
    if (id != m_tilesScene || key.scale != scale())
        return;
    // A tile is a quarter of a megabyte: past a few screens' worth, the tiles of other scales go,
    // and then those out of sight.
    if (m_tiles.size() > MaxTiles) {
        for (auto it = m_tiles.begin(); it != m_tiles.end();)
            it = it.key().scale != scale() ? m_tiles.erase(it) : std::next(it);
    }
    if (m_tiles.size() > MaxTiles) {
        const std::vector<TileKey> inSight = tilesInSight();
        for (auto it = m_tiles.begin(); it != m_tiles.end();)
            it = std::find(inSight.begin(), inSight.end(), it.key()) == inSight.end() ? m_tiles.erase(it)
                                                                                      : std::next(it);
    }
    m_tiles.insert(key, image);
    viewport()->update();
    if (!m_drawnTold && complete()) {
        m_drawnTold = true;
        m_oldTiles.clear();
        emit drawn();
    }
}

void PreviewView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), m_pageColor);
    const double r = ratio();
    const QPointF scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    bool missing = false;
    for (const TileKey &key : tilesInSight()) {
        // Positions are logical pixels: at ratio 2 a tile covers half its pixel size on each axis.
        const QPointF at = QPointF(key.index) * (PreviewEngine::TileSize / r) - scroll;
        if (const auto found = m_tiles.constFind(key); found != m_tiles.cend()) {
            painter.drawImage(at, *found);
            continue;
        }
        missing = true;
        // An old tile matches only at the same index and scale; elsewhere the page colour shows.
        if (const auto old = m_oldTiles.constFind(key); old != m_oldTiles.cend())
            painter.drawImage(at, *old);
    }
    if (missing)
        askForTiles();
}

void PreviewView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
    if (m_centred && m_request)
        show(*m_request, m_cells);
    else
        askForTiles();
}

void PreviewView::scrollContentsBy(int, int)
{
    viewport()->update();
    askForTiles();
}

void PreviewView::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    // The repaint reads the new ratio, finds its tiles missing and asks for them.
    if (event->type() == QEvent::ScreenChangeInternal)
        viewport()->update();
}

void PreviewView::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // A usual wheel notch is 120, one ZoomStep. Finer devices send parts of it: 60 zooms by
        // the square root of 1.25.
        const double steps = event->angleDelta().y() / 120.0;
        if (steps != 0)
            setZoom(m_zoom * std::pow(ZoomStep, steps), event->position());
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

void PreviewView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
    m_dragFrom = event->position().toPoint();
    viewport()->setCursor(Qt::ClosedHandCursor);
}

void PreviewView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragFrom)
        return QAbstractScrollArea::mouseMoveEvent(event);
    const QPoint at = event->position().toPoint();
    const QPoint moved = at - *m_dragFrom;
    // Moving the start along makes each event count only its own step, so after the page hits an
    // edge, turning back moves it at once.
    m_dragFrom = at;
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - moved.x());
    verticalScrollBar()->setValue(verticalScrollBar()->value() - moved.y());
}

void PreviewView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_dragFrom)
        return QAbstractScrollArea::mouseReleaseEvent(event);
    m_dragFrom.reset();
    viewport()->unsetCursor();
}

void PreviewView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Home:
        verticalScrollBar()->setValue(0);
        horizontalScrollBar()->setValue(0);
        return;
    case Qt::Key_End:
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}

} // namespace tessik::window
