// SPDX-License-Identifier: MIT
#include "drawingthreads.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <pthread.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace tessik::decoding {

namespace {

// The stack of a pool thread: Qt's span functions need a few tens of kilobytes.
constexpr unsigned stackBytes = 1024 * 1024;

std::mutex poolMutex;
int threadsMade = 0; // threads the pool holds for drawing
int drawings = 0; // drawings under way
int othersLimit = 0; // the pool's limit for its other work, while nothing is drawn

// Whether one more thread with a stack of stackBytes can exist now: a probe thread that ends at
// once.
bool threadCreatable()
{
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return false;
    pthread_attr_setstacksize(&attributes, stackBytes);
    pthread_t thread;
    const bool made = pthread_create(
                          &thread, &attributes, [](void *) -> void * { return nullptr; }, nullptr)
        == 0;
    if (made)
        pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    return made;
}

// Has the pool make one thread more than it has, and keep all of them. Called with poolMutex held.
bool addPoolThread()
{
    if (!threadCreatable())
        return false;
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = threadsMade + 1;
    if (threadsMade == 0)
        pool->setStackSize(stackBytes);
    pool->setMaxThreadCount(threads);
    pool->setExpiryTimeout(-1);
    // Each task holds its thread until all have started, so the pool has `threads` of them.
    auto started = std::make_shared<QSemaphore>();
    auto go = std::make_shared<QSemaphore>();
    for (int i = 0; i < threads; ++i) {
        pool->start([started, go] {
            started->release();
            go->acquire();
        });
    }
    const bool all = started->tryAcquire(threads, 10000);
    go->release(threads);
    if (all)
        threadsMade = threads;
    return all;
}

} // namespace

DrawingThreads::DrawingThreads()
{
    const std::lock_guard lock(poolMutex);
    static const int most = std::max(1, QThread::idealThreadCount());
    QThreadPool *pool = QThreadPool::globalInstance();
    if (drawings == 0)
        othersLimit = pool->maxThreadCount();
    if (drawings + 1 > threadsMade && threadsMade < most)
        addPoolThread();
    m_ready = threadsMade > 0;
    if (m_ready) {
        // While anything is drawn, the pool makes no thread beyond those made here.
        pool->setMaxThreadCount(threadsMade);
        ++drawings;
    } else if (drawings == 0) {
        pool->setMaxThreadCount(othersLimit);
    }
}

DrawingThreads::~DrawingThreads()
{
    if (!m_ready)
        return;
    const std::lock_guard lock(poolMutex);
    // With nothing drawn, the pool's other work (image conversions of other pictures in a
    // batch) has the threads it had before.
    if (--drawings == 0)
        QThreadPool::globalInstance()->setMaxThreadCount(othersLimit);
}

int DrawingThreads::made()
{
    const std::lock_guard lock(poolMutex);
    return threadsMade;
}

} // namespace tessik::decoding
