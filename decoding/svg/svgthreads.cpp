// SPDX-License-Identifier: MIT
#include "svgthreads.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace tessik::decoding::svg {

namespace {

// Runs one job on the calling thread and on a few lasting helpers at once. run() publishes the job
// under m_lock with a new generation and a number of tickets; a helper waking in serve() takes a
// ticket, runs the job outside the lock and counts m_running down. The caller does its own share,
// then waits for zero, which also keeps the job alive while helpers use it through a pointer.
class Pool
{
public:
    Pool()
    {
        // One core is left to the caller: 2 cores give 1 helper, 8 give 3. An unknown count of 0
        // gives -1, clamped to none.
        const int wanted = std::clamp(int(std::thread::hardware_concurrency()) - 1, 0, maxSvgHelperThreads);
        for (int i = 0; i < wanted; ++i) {
            try {
                std::thread thread([this] { serve(); });
                thread.detach();
                ++m_threads;
            } catch (const std::system_error &) {
                break; // as many as the system gives
            }
        }
    }

    int run(int helpers, const std::function<void()> &job)
    {
        // Tried, not waited for: a caller finding the pool busy runs its job alone.
        std::unique_lock<std::mutex> busy(m_runLock, std::try_to_lock);
        const int joining = busy.owns_lock() ? std::min(helpers, m_threads) : 0;
        if (joining > 0) {
            std::lock_guard<std::mutex> lock(m_lock);
            m_job = &job;
            m_tickets = joining;
            m_running = joining;
            ++m_generation;
        }
        m_wake.notify_all();
        job();
        if (joining > 0) {
            std::unique_lock<std::mutex> lock(m_lock);
            m_done.wait(lock, [this] { return m_running == 0; });
            m_job = nullptr;
        }
        return joining + 1;
    }

private:
    // The pool's threads live as long as the process: they wait here between pictures.
    void serve()
    {
        unsigned long seen = 0;
        for (;;) {
            const std::function<void()> *job = nullptr;
            {
                std::unique_lock<std::mutex> lock(m_lock);
                // The generation stops a helper from joining the same job twice; the tickets stop
                // more than `joining` of them.
                m_wake.wait(lock, [&] { return m_generation != seen && m_tickets > 0; });
                seen = m_generation;
                --m_tickets;
                job = m_job;
            }
            (*job)();
            std::lock_guard<std::mutex> lock(m_lock);
            if (--m_running == 0)
                m_done.notify_all();
        }
    }

    int m_threads = 0;
    std::mutex m_runLock; // one picture at a time uses the pool
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    const std::function<void()> *m_job = nullptr;
    unsigned long m_generation = 0;
    int m_tickets = 0;
    int m_running = 0;
};

} // namespace

int runOnDrawingThreads(int helpers, const std::function<void()> &job)
{
    if (helpers <= 0) {
        job();
        return 1;
    }
    // Made on first use; never destroyed, as its threads are never joined.
    static Pool *const pool = new Pool;
    return pool->run(helpers, job);
}

} // namespace tessik::decoding::svg
