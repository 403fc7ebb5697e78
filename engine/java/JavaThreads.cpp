#include "engine/java/JavaThreads.h"

#include "engine/core/Debug.h"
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
    std::lock_guard lock(mutex_);
    if (!stopping_) return;
    stopping_ = false;
    for (int i = 0; i < count_; ++i) threads_.emplace_back([this, i] { Work(i + 1); });
}

void JavaThreads::Shutdown() {
    std::vector<std::thread> threads;
    decltype(tasks_) dropped;
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        stopping_ = true;
        dropped.swap(tasks_);
        threads.swap(threads_);
    }
    // Released outside the lock: what a dropped task holds may post or wait as it goes.
    dropped.clear();
    wake_.notify_all();
    for (auto& t : threads)
        if (t.joinable()) t.join();
    idle_.notify_all();
}

bool JavaThreads::Post(std::function<void()> task, int delayMs) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return false;
        auto due =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs < 0 ? 0 : delayMs);
        tasks_.emplace(std::make_pair(due, nextSeq_++), std::move(task));
    }
    wake_.notify_one();
    return true;
}

bool JavaThreads::WaitIdle(double timeoutSeconds) {
    std::unique_lock lock(mutex_);
    return idle_.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                          [this] { return tasks_.empty() && running_ == 0; });
}

std::vector<std::string> JavaThreads::uncaught() const {
    std::lock_guard lock(mutex_);
    return uncaught_;
}

void JavaThreads::ClearUncaught() {
    std::lock_guard lock(mutex_);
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
    std::unique_lock lock(mutex_);
    for (;;) {
        if (stopping_) break;
        if (tasks_.empty()) {
            wake_.wait(lock);
            continue;
        }
        auto first = tasks_.begin();
        if (Due due = first->first.first; due > std::chrono::steady_clock::now()) {
            wake_.wait_until(lock, due);  // a copy: the entry may go while we wait
            continue;
        }
        auto task = std::move(first->second);
        tasks_.erase(first);
        ++running_;
        lock.unlock();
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
        lock.lock();
        if (!failure.empty()) uncaught_.push_back(failure);
        --running_;
        if (tasks_.empty() && running_ == 0) idle_.notify_all();
    }
}

}  // namespace vorn::engine::java
