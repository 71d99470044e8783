#pragma once
// A thread for a share of a file's work beside the calling thread: one job at
// a time, started by Start and finished by Wait. A job may use the file
// system (its calls are safe on different threads) but never the front end.

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace sealer {

class ChunkWorker {
public:
    ChunkWorker() = default;
    ~ChunkWorker();
    ChunkWorker(const ChunkWorker&) = delete;
    ChunkWorker& operator=(const ChunkWorker&) = delete;

    // Runs `job` on the worker; the thread starts with the first job.
    void Start(std::function<void()> job);
    // Waits until the job started last has ended (at once when none runs);
    // rethrows what the job threw.
    void Wait();

private:
    void Loop();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::function<void()> m_job;
    bool m_busy = false;
    bool m_quit = false;
    std::exception_ptr m_error;
    std::thread m_thread;
};

}  // namespace sealer
