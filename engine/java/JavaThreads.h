#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/ThreadSafety.h"

namespace vorn::engine::java {

// The simulated Java side's own threads ("JavaThread-1".."-N", real std::threads). Tasks run
// when their real-time delay has passed, in due order and then in the order posted; with
// several threads, tasks due together may run at once. A task that throws is reported as an
// uncaught exception of its thread, and the thread goes on.
class JavaThreads {
public:
    explicit JavaThreads(int threads = 4);
    ~JavaThreads();
    JavaThreads(const JavaThreads&) = delete;
    JavaThreads& operator=(const JavaThreads&) = delete;

    // False while stopped (the task is dropped).
    bool Post(std::function<void()> task, int delayMs = 0);
    // True when no task is waiting or running within the time-out (real seconds).
    bool WaitIdle(double timeoutSeconds = 10.0);
    // Drops tasks that have not started, joins the threads; Start makes new ones.
    void Shutdown();
    void Start();

    // "Exception in thread "JavaThread-2" <class>: <message>" for each uncaught failure.
    std::vector<std::string> uncaught() const;
    void ClearUncaught();

    static bool OnJavaThread();
    static std::string CurrentThreadName();

private:
    using Due = std::chrono::steady_clock::time_point;
    void Work(int index);

    int count_;
    mutable vorn::Mutex mutex_;
    vorn::CondVar wake_;
    vorn::CondVar idle_;
    std::map<std::pair<Due, uint64_t>, std::function<void()>> tasks_ GUARDED_BY(mutex_);
    uint64_t nextSeq_ GUARDED_BY(mutex_) = 0;
    int running_ GUARDED_BY(mutex_) = 0;
    bool stopping_ GUARDED_BY(mutex_) = true;
    std::vector<std::thread> threads_ GUARDED_BY(mutex_);
    std::vector<std::string> uncaught_ GUARDED_BY(mutex_);
};

}  // namespace vorn::engine::java
