/*
 * Runs jobs one at a time on a second thread that is created with the first job and then reused.
 * Start hands the job over under the mutex, Loop takes it out, runs it unlocked and stores its
 * result, and Wait collects that result. One condition variable carries both directions, so every
 * waiter checks its own predicate.
 */
#include "engine/TaskThread.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <system_error>
#include <utility>

namespace sealer {

TaskThread::~TaskThread()
{
    if (!m_thread.joinable()) return;
    {
        std::unique_lock lock(m_mutex);
        // Loop looks at m_quit before it looks for a job, so quitting earlier could drop a job it
        // had not yet picked up.
        m_changed.wait(lock, [this] { return !m_running; });
        m_quit = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

bool TaskThread::Busy() const
{
    std::lock_guard lock(m_mutex);
    return m_busy;
}

Status TaskThread::Start(Job job)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_busy) {
            std::fputs("TaskThread: a job was started while another one was at work\n", stderr);
            std::abort();
        }
    }
    if (!m_thread.joinable()) {
        try {
            m_thread = std::thread([this] { Loop(); });
        } catch (const std::system_error& error) {
            return Status::Error(Status::Op::Read, {}, error.code().value());
        }
    }
    {
        std::lock_guard lock(m_mutex);
        m_job = std::move(job);
        m_busy = true;
        m_running = true;
    }
    m_changed.notify_all();
    return Status::Ok();
}

Status TaskThread::Wait()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_running; });
    // Cleared here and not in Loop: a finished job whose result is uncollected still blocks the
    // next Start.
    m_busy = false;
    return std::exchange(m_result, Status::Ok());
}

void TaskThread::Loop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_quit || (m_running && m_job); });
        if (m_quit) return;
        Job job = std::move(m_job);
        m_job = nullptr;
        lock.unlock();
        Status result;
        try {
            result = job();
        } catch (const std::bad_alloc&) {
            result = Status::Error(Status::Op::Read, {}, ENOMEM);
        }
        job = nullptr;  // what it holds goes before the caller hears it ended
        lock.lock();
        m_result = std::move(result);
        m_running = false;
        m_changed.notify_all();
    }
}

ScopedTask::ScopedTask(TaskThread& thread, TaskThread::Job job) : m_thread(thread)
{
    m_result = thread.Start(std::move(job));
    // After a failed Start nothing runs, so Wait returns the start error without touching the
    // thread.
    m_waited = !m_result.ok();
}

Status ScopedTask::Wait()
{
    if (!m_waited) {
        m_result = m_thread.Wait();
        m_waited = true;
    }
    return m_result;
}

}  // namespace sealer
