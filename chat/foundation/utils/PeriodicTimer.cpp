/*
 * Runs an action repeatedly on its own thread, paced by a steady clock. Start launches Loop, which
 * sleeps until the next due time or until Stop sets stopping_ under mutex_ and wakes it. The
 * action runs without the lock, so Stop can set the flag meanwhile and then wait in join.
 */
#include "chat/foundation/utils/PeriodicTimer.h"

#include <exception>

#include "engine/core/Debug.h"
#include "engine/core/ThreadSafety.h"

namespace vorn::chat {

void PeriodicTimer::Start(std::chrono::milliseconds interval, std::function<void()> action) {
    // Assigning to a joinable std::thread would terminate the process, so an old thread is joined
    // first.
    Stop();
    if (interval < std::chrono::milliseconds(1)) interval = std::chrono::milliseconds(1);
    {
        vorn::MutexLock lock(mutex_);
        stopping_ = false;
    }
    thread_ = std::thread([this, interval, action = std::move(action)] { Loop(interval, action); });
}

void PeriodicTimer::Stop() {
    {
        vorn::MutexLock lock(mutex_);
        stopping_ = true;
    }
    wake_.NotifyAll();
    // Joined after the lock is released, because Loop needs mutex_ to see the flag.
    if (thread_.joinable()) thread_.join();
}

bool PeriodicTimer::IsRunning() const {
    return thread_.joinable();
}

void PeriodicTimer::Loop(std::chrono::milliseconds interval, std::function<void()> action) {
    auto next = std::chrono::steady_clock::now() + interval;
    for (;;) {
        {
            vorn::MutexLock lock(mutex_);
            if (wake_.WaitUntil(mutex_, next, [this] {
                    mutex_.AssertHeld();
                    return stopping_;
                }))
                return;
        }
        try {
            action();
        } catch (...) {
            engine::Debug::LogException(std::current_exception());
        }
        // Counting from the due time instead of from now keeps the action's own running time from
        // adding up as drift.
        next += interval;
        auto now = std::chrono::steady_clock::now();
        if (next < now) next = now + interval;  // a slow action skips missed ticks
    }
}

}  // namespace vorn::chat
