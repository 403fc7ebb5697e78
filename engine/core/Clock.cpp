/*
 * Reads real time from the standard clocks, and keeps manual time as whole microseconds in
 * atomics.
 */
#include "engine/core/Clock.h"

namespace vorn::engine {

double RealClock::Now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

int64_t RealClock::UtcNowMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

ManualClock::ManualClock(int64_t utcStartMs) : utcOffsetUs_(utcStartMs * 1000) {}

double ManualClock::Now() const {
    return static_cast<double>(monotonicUs_.load()) / 1e6;
}

int64_t ManualClock::UtcNowMs() const {
    const int64_t us = utcOffsetUs_.load() + monotonicUs_.load();
    // Integer division cuts toward zero, so negatives are rounded by hand: -1 us gives -1 ms, not
    // 0.
    return us >= 0 ? us / 1000 : -((-us + 999) / 1000);  // whole milliseconds, rounded down
}

void ManualClock::Advance(double seconds) {
    // The cast truncates, so half a microsecond is added away from zero first.
    auto us = static_cast<int64_t>(seconds * 1e6 + (seconds >= 0 ? 0.5 : -0.5));
    monotonicUs_ += us;
}

void ManualClock::AdvanceMs(int64_t ms) {
    monotonicUs_ += ms * 1000;
}

void ManualClock::SetUtcNowMs(int64_t ms) {
    // Only the offset changes, so Now() does not jump.
    utcOffsetUs_ = ms * 1000 - monotonicUs_.load();
}

}  // namespace vorn::engine
