#pragma once
// A thread for a share of a file's work beside the calling thread, one job at
// a time. A job may use the file system (its calls are safe on different
// threads) but never the front end; it says how it went as a Status.
//
// A job is started through a ScopedTask, which waits for it on every way out
// of the scope that started it, an exception's too: whatever the job uses by
// reference from that scope outlives it.

#include "sys/Status.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace sealer {

class TaskThread {
public:
    using Job = std::function<Status()>;

    TaskThread() = default;
    // Waits for a job still at work, then ends the thread.
    ~TaskThread();
    TaskThread(const TaskThread&) = delete;
    TaskThread& operator=(const TaskThread&) = delete;

    // Whether a job was started and not yet waited for.
    bool Busy() const;

private:
    friend class ScopedTask;

    // Runs `job` on the thread, which starts with the first job; fails, and
    // runs nothing, when the thread cannot be started. A second job before
    // the first was waited for would be lost: that is a programming error,
    // and the program ends at once.
    Status Start(Job job);
    // Waits for the job started last and returns what it returned (ENOMEM
    // when it ran out of memory).
    Status Wait();
    void Loop();

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    Job m_job;
    bool m_busy = false;     // started, not yet waited for
    bool m_running = false;  // started, not yet ended
    bool m_quit = false;
    Status m_result;
    std::thread m_thread;
};

// One job on a TaskThread, from its construction to Wait or, at the latest,
// to its destruction.
class ScopedTask {
public:
    ScopedTask(TaskThread& thread, TaskThread::Job job);
    // An early way out has failed already: how the job went adds nothing.
    ~ScopedTask() { (void)Wait(); }
    ScopedTask(const ScopedTask&) = delete;
    ScopedTask& operator=(const ScopedTask&) = delete;

    // Waits for the job; how it went, or why it never started. Once waited
    // for, the same result again.
    Status Wait();

private:
    TaskThread& m_thread;
    bool m_waited = false;
    Status m_result;
};

}  // namespace sealer
