#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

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

    mutable std::mutex mutex_;  // guards stopping_
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;  // owner thread only
};

}  // namespace vorn::chat
