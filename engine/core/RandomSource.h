#pragma once

#include <cstdint>
#include <optional>
#include <random>

#include "engine/core/ThreadSafety.h"

namespace vorn::engine {

// A source of random numbers that tests can seed, as they set the clock: seeded, it gives
// the same numbers in the same order on every run. Not for secrets (ids and keys take the
// operating system's cryptographic source). Any thread: the generator is under its lock.
class RandomSource {
public:
    // Nothing: seeded from the system.
    explicit RandomSource(std::optional<uint32_t> seed = std::nullopt);

    // Starts the sequence again from seed (nothing: from the system).
    void Seed(std::optional<uint32_t> seed) EXCLUDES(mutex_);
    // A number from lo to hi, both included; lo when hi is below it.
    int Between(int lo, int hi) EXCLUDES(mutex_);

private:
    vorn::Mutex mutex_;
    std::mt19937 engine_ GUARDED_BY(mutex_);
};

}  // namespace vorn::engine
