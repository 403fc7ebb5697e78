#include "engine/core/Clock.h"

#include <gtest/gtest.h>

using namespace vorn::engine;

namespace {

TEST(ManualClockTest, WallAndMonotonicTimeMoveTogether) {
    ManualClock clock(1'000'000);
    // Steps below a millisecond add up on both sides.
    for (int i = 0; i < 10; ++i) clock.Advance(0.0004);
    EXPECT_DOUBLE_EQ(clock.Now(), 0.004);
    EXPECT_EQ(clock.UtcNowMs(), 1'000'004);
    clock.Advance(-0.0025);
    clock.AdvanceMs(7);
    EXPECT_DOUBLE_EQ(clock.Now(), 0.0085);
    EXPECT_EQ(clock.UtcNowMs(), 1'000'008);
    // Stepping the wall clock moves it alone, and later advances keep the new offset.
    clock.SetUtcNowMs(5'000);
    clock.Advance(0.0006);
    clock.Advance(0.0006);
    EXPECT_EQ(clock.UtcNowMs(), 5'001);
    EXPECT_DOUBLE_EQ(clock.Now(), 0.0097);
}

}  // namespace
