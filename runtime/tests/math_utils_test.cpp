/*
 * Runs one table of doubles through three integer conversions: values beyond the range clamp to
 * the nearest limit and NaN becomes 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "runtime/common/MathUtils.h"

using vorn::runtime::MathUtils;

TEST(MathUtilsTest, SaturatingCastsNeverLeaveTheRange) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    // The two plain casts truncate toward zero while the third rounds down, so -99.9 gives -99 but
    // floors to -100. The literal 9.223372036854775807e18 is stored as 2^63, one above INT64_MAX.
    struct Case {
        double value;
        int32_t i32;
        int64_t i64;
        int32_t floor32;
    } cases[] = {
        {0, 0, 0, 0},
        {99.9, 99, 99, 99},
        {-99.9, -99, -99, -100},
        {3e9, INT32_MAX, 3000000000, INT32_MAX},
        {-3e9, INT32_MIN, -3000000000, INT32_MIN},
        {1e30, INT32_MAX, INT64_MAX, INT32_MAX},
        {9.223372036854775807e18, INT32_MAX, INT64_MAX, INT32_MAX},
        {inf, INT32_MAX, INT64_MAX, INT32_MAX},
        {-inf, INT32_MIN, INT64_MIN, INT32_MIN},
        {std::nan(""), 0, 0, 0},
    };
    for (auto& c : cases) {
        EXPECT_EQ(MathUtils::SaturatingToInt32(c.value), c.i32) << c.value;
        EXPECT_EQ(MathUtils::SaturatingToInt64(c.value), c.i64) << c.value;
        EXPECT_EQ(MathUtils::SaturatingFloorToInt32(c.value), c.floor32) << c.value;
    }
}
