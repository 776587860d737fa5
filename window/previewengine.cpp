// SPDX-License-Identifier: MIT
#include "previewengine.h"

#include "generationrun.h"
#include "pagesink.h"
#include "previewtiles.h"

namespace tessik::window {

// One worker thread serves the preview, taking a single job on each turn of its loop: a new
// request first, then one tile, then the byte count. The calling thread leaves jobs in members
// guarded by the mutex and wakes the worker; the work itself runs with the mutex released. Results
// go back as queued calls on this object, so the signals are emitted in its own thread, and each
// carries the scene's id so that a receiver can tell late results from current ones.
PreviewEngine::PreviewEngine()
{
    qRegisterMetaType<TileKey>();
    m_thread = std::thread([this] { run(); });
}

PreviewEngine::~PreviewEngine()
{
    {
        // Set under the lock, or the worker could test its wait condition, miss the change and
        // then sleep through the wake-up.
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    // Makes a byte count in progress give up, so the join below need not wait for the whole page.
    m_interrupt = true;
    m_wake.notify_all();
    m_thread.join();
}

uint64_t PreviewEngine::request(PreviewRequest request)
{
    uint64_t id;
    {
        std::lock_guard lock(m_mutex);
        // Ids start at 1, so the initial 0 in m_tilesScene matches no scene.
        id = ++m_lastId;
        // A request not yet begun is replaced: if 5 and 6 arrive while the worker is busy, only 6
        // gets a scene and signals.
        m_pending = std::move(request);
        m_pendingId = id;
        m_tiles.clear();
    }
    m_interrupt = true;
    m_wake.notify_all();
    return id;
}

void PreviewEngine::requestTiles(uint64_t scene, const std::vector<TileKey> &tiles, double ratio)
{
    {
        std::lock_guard lock(m_mutex);
        m_tiles = tiles;
        m_tilesScene = scene;
        m_ratio = ratio;
        m_tilesWaiting = !tiles.empty();
    }
    m_wake.notify_all();
}

void PreviewEngine::run()
{
    for (;;) {
        std::optional<PreviewRequest> next;
        uint64_t nextId = 0;
        std::optional<TileKey> tile;
        double ratio = 1;
        bool count = false;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] {
                // Tiles are taken only when they were asked of the scene now held; those for
                // another id stay where they are without waking the worker.
                return m_quit || m_pending || (m_scene && m_tilesScene == m_scene->id && !m_tiles.empty())
                    || m_countPending;
            });
            if (m_quit)
                return;
            if (m_pending) {
                next = std::move(m_pending);
                nextId = m_pendingId;
                // A moved-from optional still holds a value, so without the reset the same request
                // would be taken again on the next turn.
                m_pending.reset();
                m_interrupt = false;
            } else if (m_scene && m_tilesScene == m_scene->id && !m_tiles.empty()) {
                // The first tile asked for is drawn first: the view asks from its middle out.
                tile = m_tiles.front();
                m_tiles.erase(m_tiles.begin());
                m_tilesWaiting = !m_tiles.empty();
                ratio = m_ratio;
            } else {
                count = true;
                m_countPending = false;
            }
        }
        if (next) {
            buildScene(std::move(*next), nextId);
        } else if (tile) {
            // Tile index (2, 1) covers the device pixels from (512, 256), 256 each way.
            const QRect area(tile->index * TileSize, QSize(TileSize, TileSize));
            // m_scene can be read without the lock here, because only this thread ever replaces
            // it.
            QImage image = renderTile(*m_scene, area, tile->scale, ratio);
            QMetaObject::invokeMethod(
                this, [this, id = m_scene->id, key = *tile, image] { emit tileReady(id, key, image); },
                Qt::QueuedConnection);
        } else if (count) {
            countBytes(m_scene);
        }
    }
}

void PreviewEngine::buildScene(PreviewRequest request, uint64_t id)
{
    // The second test covers the first request, whose version may equal the initial 0. A canvas
    // that failed with a message is not tried again until the version changes.
    if (request.pictureVersion != m_canvasVersion || (!m_canvas && m_canvasError.isEmpty())) {
        m_canvas.reset();
        m_canvasError.clear();
        m_canvasVersion = request.pictureVersion;
        if (request.picture.isLoaded()) {
            inputs::CanvasResult built = request.picture.canvas();
            if (built.ok())
                m_canvas = std::make_shared<const inputs::CanvasImage>(std::move(built.value().canvas));
            else
                m_canvasError = built.failure().message();
        }
    }
    auto scene = std::make_shared<PreviewScene>();
    scene->id = id;
    scene->options = std::move(request.options);
    scene->layout = cellLayout(scene->options);
    scene->canvas = m_canvas;
    scene->asciiText = std::move(request.asciiText);
    scene->bodyWidth = request.bodyWidth;
    // Comes after the options, layout and ascii text are set, since it derives its values from
    // them.
    completeScene(*scene);
    // The background image is read again only when its file or its page changes.
    const auto backgroundKey = std::make_pair(
        scene->options.useBackgroundImage ? scene->options.backgroundImage : std::string(), request.pageFile);
    if (backgroundKey != m_backgroundKey) {
        m_backgroundKey = backgroundKey;
        // The key is stored even when no image could be read, so a failed read is not repeated for
        // each request.
        m_background = backgroundImageOf(scene->options, request.pageFile);
    }
    scene->backgroundImage = m_background;
    {
        std::lock_guard lock(m_mutex);
        m_scene = scene;
        m_countPending = m_canvas != nullptr;
    }
    // Posted after m_scene is set, so tiles asked for in answer to the signal find their scene.
    QMetaObject::invokeMethod(
        this, [this, id, error = m_canvasError] { emit sceneReady(id, error); }, Qt::QueuedConnection);
}

// Runs the encoder over the whole canvas. A run that does not finish returns before the signal is
// posted, so a partial number is never reported.
void PreviewEngine::countBytes(const std::shared_ptr<const PreviewScene> &scene)
{
    if (!scene || !scene->canvas)
        return;
    CountingSink sink;
    const RunResult result = generatePage(scene->canvas->view(), scene->options, scene->asciiText, sink,
                                          [this](uint64_t, uint64_t) { return !m_interrupt && !m_tilesWaiting; });
    if (result != RunResult::Written) {
        // Tiles asked for meanwhile come first; the count starts again after them.
        std::lock_guard lock(m_mutex);
        if (m_scene == scene && !m_interrupt)
            m_countPending = true;
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, id = scene->id, bytes = sink.count] { emit bytesCounted(id, bytes); }, Qt::QueuedConnection);
}

} // namespace tessik::window
