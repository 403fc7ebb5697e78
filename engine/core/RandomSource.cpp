/*
 * Draws uniform integers from one Mersenne Twister, which the constructor and Seed both build
 * through MakeEngine.
 */
#include "engine/core/RandomSource.h"

namespace vorn::engine {

namespace {

std::mt19937 MakeEngine(const std::optional<uint32_t>& seed) {
    if (seed) return std::mt19937(*seed);
    std::random_device device;
    return std::mt19937(device());
}

}  // namespace

RandomSource::RandomSource(std::optional<uint32_t> seed) : engine_(MakeEngine(seed)) {}

void RandomSource::Seed(std::optional<uint32_t> seed) {
    vorn::MutexLock lock(mutex_);
    engine_ = MakeEngine(seed);
}

int RandomSource::Between(int lo, int hi) {
    // An empty or one-value range returns without drawing, so the seeded sequence does not move.
    if (hi <= lo) return lo;
    vorn::MutexLock lock(mutex_);
    return std::uniform_int_distribution<int>(lo, hi)(engine_);
}

}  // namespace vorn::engine
