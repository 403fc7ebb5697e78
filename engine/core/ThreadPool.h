#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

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
    size_t size() const { return threads_.size(); }

    // The process-wide pool (as many threads as cores, at least 2).
    static ThreadPool& Shared();

private:
    void Work();

    std::mutex mutex_;      // guards jobs_ and stopping_
    std::mutex joinMutex_;  // guards threads_ after construction: one Shutdown joins at a time
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace vorn::engine
