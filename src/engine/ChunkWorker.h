#pragma once
// A second thread for the computing half of a file's work (transform, hash)
// while the calling thread reads and writes: one job at a time, started by
// Start and finished by Wait. Files are reached from the calling thread only.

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
