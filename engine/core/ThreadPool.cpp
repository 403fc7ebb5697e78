/*
 * Jobs pass from callers to workers through one locked queue: Enqueue appends and wakes a worker,
 * and Work pops from the front and runs the job with the lock released. Shutdown raises its flag
 * under that same lock, so a job is either queued before it and still run, or refused. A
 * thread-local records which pool a worker belongs to, which is how Shutdown recognises a call
 * from one of its own jobs.
 */
#include "engine/core/ThreadPool.h"

#include <algorithm>
#include <atomic>

#include "engine/core/Debug.h"

namespace vorn::engine {
namespace {
// The pool whose worker runs on this thread, if any.
thread_local const ThreadPool* t_pool = nullptr;
// The pool a SharedOverride put in place of the shared one, if any.
std::atomic<ThreadPool*> g_sharedOverride{nullptr};
}  // namespace

// Asking for 0 threads gives 1; with none, queued jobs would never run.
ThreadPool::ThreadPool(size_t threads) : threadCount_(std::max<size_t>(1, threads)) {
    for (size_t i = 0; i < threadCount_; ++i) threads_.emplace_back([this] { Work(); });
}

ThreadPool::~ThreadPool() {
    Shutdown();
}

bool ThreadPool::Enqueue(std::function<void()> job) {
    {
        vorn::MutexLock lock(mutex_);
        if (stopping_) return false;
        jobs_.push_back(std::move(job));
    }
    wake_.NotifyOne();
    return true;
}

void ThreadPool::Shutdown() {
    {
        vorn::MutexLock lock(mutex_);
        stopping_ = true;
    }
    wake_.NotifyAll();
    // Returns before taking joinMutex_: an outside Shutdown may hold it while waiting for this
    // very thread.
    if (t_pool == this) return;
    vorn::MutexLock join(joinMutex_);
    for (auto& t : threads_)
        if (t.joinable()) t.join();
    threads_.clear();
}

void ThreadPool::Work() {
    t_pool = this;
    for (;;) {
        std::function<void()> job;
        {
            vorn::MutexLock lock(mutex_);
            wake_.Wait(mutex_, [this] {
                mutex_.AssertHeld();
                return stopping_ || !jobs_.empty();
            });
            if (jobs_.empty()) return;  // stopping and drained
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        try {
            // Runs unlocked, so a job may itself call Enqueue.
            job();
        } catch (...) {
            Debug::LogException(std::current_exception());
        }
    }
}

ThreadPool& ThreadPool::Shared() {
    if (auto* replacement = g_sharedOverride.load()) return *replacement;
    // Never destroyed: jobs may still be queued from static destructors.
    static auto* pool = new ThreadPool(std::max(2u, std::thread::hardware_concurrency()));
    return *pool;
}

ThreadPool::SharedOverride::SharedOverride(ThreadPool& pool)
    : previous_(g_sharedOverride.exchange(&pool)) {}

ThreadPool::SharedOverride::~SharedOverride() {
    // Nested overrides must end in reverse order, as each restores what it replaced.
    g_sharedOverride = previous_;
}

}  // namespace vorn::engine
