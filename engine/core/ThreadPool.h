#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <thread>
#include <vector>

#include "engine/core/ThreadSafety.h"

namespace vorn::engine {

// Fixed-size pool running jobs first in, first out. A failing job is logged and the thread
// goes on. Shutdown runs what is queued, then joins; called from one of the pool's own jobs it
// only stops the intake (a thread cannot join itself) and the joining is left to a later call
// from outside, the destructor at the latest. A job must not destroy its own pool.
class ThreadPool {
public:
    explicit ThreadPool(size_t threads);
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // False after shutdown (the job is not run).
    bool Enqueue(std::function<void()> job);
    void Shutdown();
    // The threads it was made with.
    size_t size() const { return threadCount_; }

    // The process-wide pool (as many threads as cores, at least 2), or the pool a
    // SharedOverride put in its place.
    static ThreadPool& Shared();

    // Puts another pool in the place of the shared one for its scope (tests: a pool that has
    // shut down shows how callers take a refusal).
    class SharedOverride {
    public:
        explicit SharedOverride(ThreadPool& pool);
        ~SharedOverride();
        SharedOverride(const SharedOverride&) = delete;
        SharedOverride& operator=(const SharedOverride&) = delete;

    private:
        ThreadPool* previous_;
    };

private:
    void Work();

    vorn::Mutex mutex_;
    vorn::CondVar wake_;
    std::deque<std::function<void()>> jobs_ GUARDED_BY(mutex_);
    bool stopping_ GUARDED_BY(mutex_) = false;
    const size_t threadCount_;
    // One Shutdown joins at a time.
    vorn::Mutex joinMutex_;
    std::vector<std::thread> threads_ GUARDED_BY(joinMutex_);
};

}  // namespace vorn::engine
