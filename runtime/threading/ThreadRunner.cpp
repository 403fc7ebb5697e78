/*
 * Hands a job to the shared pool or to a thread of its own; an empty job is ignored in both cases.
 */
#include "runtime/threading/ThreadRunner.h"

#include <thread>

#include "engine/core/Debug.h"
#include "engine/core/ThreadPool.h"

namespace vorn::runtime {

bool ThreadRunner::RunShortLiving(std::function<void()> job) {
    if (!job) return false;
    if (engine::ThreadPool::Shared().Enqueue(std::move(job)))
        return true;  // the pool logs a failing job
    engine::Debug::LogError(
        "ThreadRunner.RunShortLiving: the thread pool refused the job; it is not run");
    return false;
}

void ThreadRunner::RunLongLiving(std::function<void()> job) {
    if (!job) return;
    // An exception that left the thread function would end the process, so it is caught inside the
    // thread.
    std::thread([job = std::move(job)] {
        try {
            job();
        } catch (...) {
            engine::Debug::LogException(std::current_exception());
        }
    }).detach();
}

}  // namespace vorn::runtime
