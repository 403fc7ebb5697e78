#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace vorn::chat {

// One countdown of the connection timers: due every second until its count is used up,
// then its callback runs once on the SDK worker thread. Records are pooled by their timer.
struct CsdkConnTimeTask {
    // (seconds left, id): the form every countdown of the connection layer uses.
    using TaskIntCallback = std::function<void(int32_t, int32_t)>;
    // Seconds left.
    using IntCallback = std::function<void(int32_t)>;

    static constexpr double kDelayTime = 1000;

    int32_t tid = 0;
    double destTime = 0;    // milliseconds of the timer's clock when the task is next due
    int32_t totalTime = 0;  // milliseconds still to count down
    TaskIntCallback taskIntCallback;
    IntCallback intCallback;

    void Set(int32_t id, int32_t totalMs, TaskIntCallback callback);
    void Set(int32_t id, int32_t totalMs, IntCallback callback);
    void Clear();
    // Calls the set callback with the whole seconds left (0 for a task that counted down).
    void Inv() const;

    // "hh:mm:ss" of whole seconds.
    static std::string GetDateTime(int64_t seconds);
};

}  // namespace vorn::chat
