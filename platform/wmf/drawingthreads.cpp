// SPDX-License-Identifier: MIT
#include "drawingthreads.h"

#include <QSemaphore>
#include <QThreadPool>

#include <pthread.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace tessik::platform::wmf {

namespace {

// The stack of a pool thread: Qt's span functions need a few tens of kilobytes.
constexpr unsigned stackBytes = 1024 * 1024;

// How many threads with a stack of stackBytes can exist at once, up to `wanted`: the probe
// threads end at once but keep their stacks until they are joined, all together.
int creatableThreads(int wanted)
{
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return 0;
    pthread_attr_setstacksize(&attributes, stackBytes);
    std::vector<pthread_t> threads;
    for (int i = 0; i < wanted; ++i) {
        pthread_t thread;
        if (pthread_create(
                &thread, &attributes, [](void *) -> void * { return nullptr; }, nullptr)
            != 0)
            break;
        threads.push_back(thread);
    }
    for (const pthread_t thread : threads)
        pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    return int(threads.size());
}

bool makePoolThreads()
{
    QThreadPool *pool = QThreadPool::globalInstance();
    const int wanted = std::max(1, pool->maxThreadCount());
    pool->setStackSize(stackBytes);
    const int threads = creatableThreads(wanted);
    if (threads == 0)
        return false;
    pool->setMaxThreadCount(threads);
    pool->setExpiryTimeout(-1);
    // Each task holds its thread until all have started, so the pool makes `threads` of them.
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
    return all;
}

} // namespace

bool prepareDrawingThreads()
{
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = makePoolThreads(); });
    return ready;
}

} // namespace tessik::platform::wmf
