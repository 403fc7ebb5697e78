#include "chat/foundation/utils/PeriodicTimer.h"

#include <exception>

#include "engine/core/Debug.h"

namespace vorn::chat {

void PeriodicTimer::Start(std::chrono::milliseconds interval, std::function<void()> action) {
    Stop();
    if (interval < std::chrono::milliseconds(1)) interval = std::chrono::milliseconds(1);
    {
        std::lock_guard lock(mutex_);
        stopping_ = false;
    }
    thread_ = std::thread([this, interval, action = std::move(action)] { Loop(interval, action); });
}

void PeriodicTimer::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

bool PeriodicTimer::IsRunning() const {
    return thread_.joinable();
}

void PeriodicTimer::Loop(std::chrono::milliseconds interval, std::function<void()> action) {
    auto next = std::chrono::steady_clock::now() + interval;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            if (wake_.wait_until(lock, next, [this] { return stopping_; })) return;
        }
        try {
            action();
        } catch (...) {
            engine::Debug::LogException(std::current_exception());
        }
        next += interval;
        auto now = std::chrono::steady_clock::now();
        if (next < now) next = now + interval;  // a slow action skips missed ticks
    }
}

}  // namespace vorn::chat
