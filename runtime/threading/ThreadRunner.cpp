#include "runtime/threading/ThreadRunner.h"

#include <thread>

#include "engine/core/Debug.h"
#include "engine/core/ThreadPool.h"

namespace vorn::runtime {

void ThreadRunner::RunShortLiving(std::function<void()> job) {
    if (!job) return;
    engine::ThreadPool::Shared().Enqueue(std::move(job));  // the pool logs a failing job
}

void ThreadRunner::RunLongLiving(std::function<void()> job) {
    if (!job) return;
    std::thread([job = std::move(job)] {
        try {
            job();
        } catch (...) {
            engine::Debug::LogException(std::current_exception());
        }
    }).detach();
}

}  // namespace vorn::runtime
