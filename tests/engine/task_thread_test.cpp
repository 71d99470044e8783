// The task thread beside a file's work: results come back as a Status, a job
// is waited for on every way out of its scope, and a second job while one is
// outstanding ends the program instead of being lost.

#include "engine/TaskThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <new>
#include <stdexcept>
#include <thread>

using namespace sealer;

namespace {

TEST(TaskThread, EachJobsStatusComesBackThroughWait)
{
    struct Case {
        const char* name;
        TaskThread::Job job;
        Status::Reason reason;
        int error;
    };
    const Case cases[] = {
        {"success", [] { return Status::Ok(); }, Status::Reason::System, 0},
        {"a failure of its own", [] { return Status::Error(Status::Op::Write, "out.enc", ENOSPC); },
         Status::Reason::System, ENOSPC},
        {"out of memory", []() -> Status { throw std::bad_alloc(); }, Status::Reason::System,
         ENOMEM},
        {"changed", [] { return Status::Failure(Status::Op::Read, "in", Status::Reason::Changed); },
         Status::Reason::Changed, 0},
    };
    // One thread for every job in turn, as a batch uses it.
    TaskThread thread;
    for (const Case& c : cases) {
        ScopedTask task(thread, c.job);
        const Status status = task.Wait();
        EXPECT_EQ(status.ok(), c.error == 0 && c.reason == Status::Reason::System) << c.name;
        EXPECT_EQ(status.Why(), c.reason) << c.name;
        EXPECT_EQ(status.Errno(), c.error) << c.name;
        // Waiting again gives the same result and waits for nothing.
        EXPECT_EQ(task.Wait().Errno(), c.error) << c.name;
        EXPECT_FALSE(thread.Busy()) << c.name;
    }
}

TEST(TaskThread, AJobIsWaitedForWhenAnExceptionLeavesItsScope)
{
    TaskThread thread;
    std::atomic<bool> finished{false};
    try {
        ScopedTask task(thread, [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            finished = true;
            return Status::Ok();
        });
        throw std::runtime_error("unwinding");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(finished);
    EXPECT_FALSE(thread.Busy());

    // The thread takes the next job as if nothing had happened.
    ScopedTask next(thread, [] { return Status::Error(Status::Op::Read, "x", EIO); });
    EXPECT_EQ(next.Wait().Errno(), EIO);
}

TEST(TaskThreadDeathTest, ASecondJobBeforeTheFirstWasWaitedForEndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            TaskThread thread;
            ScopedTask first(thread, [] { return Status::Ok(); });
            ScopedTask second(thread, [] { return Status::Ok(); });
        },
        "a job was started while another one was at work");
}

}  // namespace
