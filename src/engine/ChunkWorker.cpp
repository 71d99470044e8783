/*
 * Hands jobs to one reused thread through a mutex-guarded slot; a single condition variable
 * signals both a new job and its end.
 */
#include "engine/ChunkWorker.h"

#include <utility>

namespace sealer {

ChunkWorker::~ChunkWorker()
{
    if (!m_thread.joinable()) return;
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void ChunkWorker::Start(std::function<void()> job)
{
    {
        std::lock_guard lock(m_mutex);
        m_job = std::move(job);
        // Set before the worker can see the job, so a Wait right after Start cannot return early.
        m_busy = true;
    }
    if (!m_thread.joinable()) m_thread = std::thread([this] { Loop(); });
    m_changed.notify_all();
}

void ChunkWorker::Wait()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_busy; });
    if (m_error) std::rethrow_exception(std::exchange(m_error, nullptr));
}

void ChunkWorker::Loop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_quit || (m_busy && m_job); });
        // Tested before the job is taken: a job still in the slot is dropped, a running one ends
        // first.
        if (m_quit) return;
        std::function<void()> job = std::move(m_job);
        m_job = nullptr;
        lock.unlock();
        std::exception_ptr error;
        try {
            job();
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        // Stored under the same lock as the idle flag, so Wait sees both together.
        m_error = error;
        m_busy = false;
        m_changed.notify_all();
    }
}

}  // namespace sealer
