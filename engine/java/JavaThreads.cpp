/*
 * Runs posted tasks on a fixed set of threads, each looping in Work over one queue ordered by due
 * time. One mutex guards the queue, the running count and the stop flag; wake_ tells workers that
 * the queue or the flag changed, and idle_ tells WaitIdle that nothing is left. Shutdown and Start
 * may alternate, and threads get the same names again after a restart.
 */
#include "engine/java/JavaThreads.h"

#include "engine/core/Debug.h"
#include "engine/core/ThreadSafety.h"
#include "engine/java/JavaValue.h"

namespace vorn::engine::java {
namespace {
thread_local std::string t_threadName;
}

JavaThreads::JavaThreads(int threads) : count_(threads < 1 ? 1 : threads) {
    Start();
}

JavaThreads::~JavaThreads() {
    Shutdown();
}

void JavaThreads::Start() {
    vorn::MutexLock lock(mutex_);
    // stopping_ begins as true, so the constructor's call gets through, while a Start on a running
    // pool does nothing.
    if (!stopping_) return;
    stopping_ = false;
    for (int i = 0; i < count_; ++i) threads_.emplace_back([this, i] { Work(i + 1); });
}

void JavaThreads::Shutdown() {
    std::vector<std::thread> threads;
    decltype(tasks_) dropped;
    {
        vorn::MutexLock lock(mutex_);
        if (stopping_) return;
        stopping_ = true;
        dropped.swap(tasks_);
        threads.swap(threads_);
    }
    // Released outside the lock: what a dropped task holds may post or wait as it goes.
    dropped.clear();
    wake_.NotifyAll();
    // Joined without the lock, because a worker needs it to finish its task and see the stop flag.
    // Tasks already running are waited for.
    for (auto& t : threads)
        if (t.joinable()) t.join();
    // Dropping the queue can make the pool idle without a worker finishing a task, so waiters are
    // woken here as well.
    idle_.NotifyAll();
}

bool JavaThreads::Post(std::function<void()> task, int delayMs) {
    {
        vorn::MutexLock lock(mutex_);
        if (stopping_) return false;
        auto due =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs < 0 ? 0 : delayMs);
        // The sequence number keeps tasks with the same due time apart; with the time alone as
        // key, the map would refuse the second one.
        tasks_.emplace(std::make_pair(due, nextSeq_++), std::move(task));
    }
    wake_.NotifyOne();
    return true;
}

// Delayed tasks count as waiting: with one due in 20 seconds, the default wait of 10 returns
// false.
bool JavaThreads::WaitIdle(double timeoutSeconds) {
    vorn::MutexLock lock(mutex_);
    return idle_.WaitFor(mutex_, std::chrono::duration<double>(timeoutSeconds), [this] {
        mutex_.AssertHeld();
        return tasks_.empty() && running_ == 0;
    });
}

std::vector<std::string> JavaThreads::uncaught() const {
    vorn::MutexLock lock(mutex_);
    return uncaught_;
}

void JavaThreads::ClearUncaught() {
    vorn::MutexLock lock(mutex_);
    uncaught_.clear();
}

bool JavaThreads::OnJavaThread() {
    return !t_threadName.empty();
}
std::string JavaThreads::CurrentThreadName() {
    return t_threadName;
}

void JavaThreads::Work(int index) {
    t_threadName = "JavaThread-" + std::to_string(index);
    vorn::MutexLock lock(mutex_);
    for (;;) {
        // The stop flag and the first entry are read afresh after each wake-up, since an earlier
        // task may have been posted or another worker may have taken this one.
        if (stopping_) break;
        if (tasks_.empty()) {
            wake_.Wait(mutex_);
            continue;
        }
        auto first = tasks_.begin();
        if (Due due = first->first.first; due > std::chrono::steady_clock::now()) {
            wake_.WaitUntil(mutex_, due);  // a copy: the entry may go while we wait
            continue;
        }
        auto task = std::move(first->second);
        tasks_.erase(first);
        // Counted before the lock is released, so WaitIdle cannot find an empty queue while this
        // task is still in flight.
        ++running_;
        lock.Unlock();
        std::string failure;
        try {
            task();
        } catch (const JavaException& e) {
            failure = "Exception in thread \"" + t_threadName + "\" " + e.what();
        } catch (...) {
            failure = "Exception in thread \"" + t_threadName + "\" " +
                      Debug::Describe(std::current_exception());
        }
        task = nullptr;  // its captures go before the task counts as done
        if (!failure.empty()) Debug::LogWarning(failure);
        lock.Lock();
        // Recorded before running_ drops, so a caller that sees WaitIdle succeed finds the failure
        // in uncaught().
        if (!failure.empty()) uncaught_.push_back(failure);
        --running_;
        if (tasks_.empty() && running_ == 0) idle_.NotifyAll();
    }
}

}  // namespace vorn::engine::java
