// SPDX-License-Identifier: MIT
#pragma once

#include "previewscene.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace tessik::window {

// What the preview is asked to show: a copy of the working picture (its pixels are shared,
// not copied), the page settings as the window's controls held them at the change, the page
// file's path (a background image named relative to the page is found beside it), the ascii
// text and the body's width for centring. `pictureVersion` changes whenever the picture or its
// working size does, so an unchanged canvas is not built again.
struct PreviewRequest
{
    inputs::WorkingPicture picture;
    uint64_t pictureVersion = 0;
    PageOptions options;
    QString pageFile;
    std::string asciiText;
    double bodyWidth = 0;
};

// One tile of the page drawn at one scale (device pixels to a CSS pixel): `index` counts
// tiles of TileSize device pixels from the page's top left.
struct TileKey
{
    QPoint index;
    double scale = 1;

    bool operator==(const TileKey &other) const { return index == other.index && scale == other.scale; }
};
inline size_t qHash(const TileKey &key, size_t seed = 0)
{
    return ::qHash(key.index, seed) ^ ::qHash(key.scale, seed);
}

// The preview's worker thread: it builds the canvas and the scene of each request, draws the
// tiles asked for, and counts the bytes the page would have by running the page encoder into
// a sink that keeps nothing. The window's thread only hands requests over and takes results:
// a new request stops the work on the old one at its next row.
class PreviewEngine final : public QObject
{
    Q_OBJECT

public:
    static constexpr int TileSize = 256;

    PreviewEngine();
    ~PreviewEngine() override;

    // Starts on a new page; returns the id its scene and results will carry.
    uint64_t request(PreviewRequest request);
    // Asks for tiles of scene `scene` (the ones asked before and not yet drawn are dropped).
    void requestTiles(uint64_t scene, const std::vector<TileKey> &tiles, double ratio);

signals:
    // The scene `id` is ready; error is why there is no canvas (empty when there is one).
    void sceneReady(quint64 id, QString error);
    void tileReady(quint64 id, tessik::window::TileKey key, QImage image);
    void bytesCounted(quint64 id, quint64 bytes);

private:
    void run();
    void buildScene(PreviewRequest request, uint64_t id);
    void countBytes(const std::shared_ptr<const PreviewScene> &scene);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_quit = false;
    std::optional<PreviewRequest> m_pending;
    uint64_t m_lastId = 0;
    uint64_t m_pendingId = 0;
    std::atomic<bool> m_interrupt { false }; // a newer request waits
    std::atomic<bool> m_tilesWaiting { false };
    std::vector<TileKey> m_tiles;
    uint64_t m_tilesScene = 0;
    double m_ratio = 1;
    bool m_countPending = false;

    // Only the worker touches these.
    std::shared_ptr<const PreviewScene> m_scene;
    uint64_t m_canvasVersion = 0;
    std::shared_ptr<const inputs::CanvasImage> m_canvas;
    QString m_canvasError;
    std::pair<std::string, QString> m_backgroundKey; // the background image's path and the page's
    QImage m_background;

    std::thread m_thread;
};

} // namespace tessik::window

Q_DECLARE_METATYPE(tessik::window::TileKey)
