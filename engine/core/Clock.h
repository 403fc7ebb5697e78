#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace vorn::engine {

// The one time source of the engine and of everything that schedules by time, so that
// timing rules can be tested by advancing a ManualClock instead of sleeping.
class Clock {
public:
    virtual ~Clock() = default;
    // Monotonic seconds since the clock was made; frame times and due times come from here.
    virtual double Now() const = 0;
    // Wall-clock time in milliseconds since 1970-01-01 UTC; for stamps shown or sent only.
    virtual int64_t UtcNowMs() const = 0;
};

class RealClock final : public Clock {
public:
    double Now() const override;
    int64_t UtcNowMs() const override;

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// Moves only when told to. Safe to read from any thread while a test advances it.
class ManualClock final : public Clock {
public:
    explicit ManualClock(int64_t utcStartMs = 1767225600000);  // 2026-01-01T00:00:00Z

    double Now() const override;
    int64_t UtcNowMs() const override;

    // Moves monotonic and wall time together.
    void Advance(double seconds);
    void AdvanceMs(int64_t ms);
    // Steps the wall clock alone, as a user or a time sync would.
    void SetUtcNowMs(int64_t ms);

private:
    std::atomic<int64_t> monotonicUs_{0};
    // Wall time is monotonic time plus this offset, so Advance moves both by exactly the same
    // amount (sub-millisecond steps add up instead of being cut off one by one).
    std::atomic<int64_t> utcOffsetUs_;
};

}  // namespace vorn::engine
