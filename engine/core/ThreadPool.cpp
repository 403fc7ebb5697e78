#include "engine/core/ThreadPool.h"

#include <algorithm>

#include "engine/core/Debug.h"

namespace vorn::engine {
namespace {
// The pool whose worker runs on this thread, if any.
thread_local const ThreadPool* t_pool = nullptr;
}  // namespace

ThreadPool::ThreadPool(size_t threads) {
    threads = std::max<size_t>(1, threads);
    for (size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
}

ThreadPool::~ThreadPool() {
    Shutdown();
}

bool ThreadPool::Enqueue(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return false;
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
    return true;
}

void ThreadPool::Shutdown() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (t_pool == this) return;
    std::lock_guard join(joinMutex_);
    for (auto& t : threads_)
        if (t.joinable()) t.join();
    threads_.clear();
}

void ThreadPool::Work() {
    t_pool = this;
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) return;  // stopping and drained
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        try {
            job();
        } catch (...) {
            Debug::LogException(std::current_exception());
        }
    }
}

ThreadPool& ThreadPool::Shared() {
    // Never destroyed: jobs may still be queued from static destructors.
    static auto* pool = new ThreadPool(std::max(2u, std::thread::hardware_concurrency()));
    return *pool;
}

}  // namespace vorn::engine
