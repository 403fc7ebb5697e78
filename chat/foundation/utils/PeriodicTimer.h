#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "engine/core/ThreadSafety.h"

namespace vorn::chat {

// A thread that calls an action every interval until stopped, as a system timer does. The
// action runs on the timer's thread; a failure is reported on the console and the timer
// goes on. Start and Stop from one owner thread; Stop waits for a running action.
class PeriodicTimer {
public:
    PeriodicTimer() = default;
    ~PeriodicTimer() { Stop(); }
    PeriodicTimer(const PeriodicTimer&) = delete;
    PeriodicTimer& operator=(const PeriodicTimer&) = delete;

    // Restarts when running. An interval below 1 ms counts as 1 ms.
    void Start(std::chrono::milliseconds interval, std::function<void()> action);
    void Stop();
    bool IsRunning() const;

private:
    void Loop(std::chrono::milliseconds interval, std::function<void()> action);

    mutable vorn::Mutex mutex_;
    vorn::CondVar wake_;
    bool stopping_ GUARDED_BY(mutex_) = false;
    std::thread thread_;  // owner thread only
};

}  // namespace vorn::chat
