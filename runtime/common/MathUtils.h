#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace vorn::runtime {

class MathUtils {
public:
    // The smallest power of two >= i for i in [1, 2^30]; 0 for 0. Arithmetic shifts on a
    // signed 32-bit value, as the buffers that size themselves with it expect.
    static constexpr int32_t RoundUpToPowerOf2(int32_t i) {
        int32_t v = i - 1;
        v |= v >> 1;
        v |= v >> 2;
        v |= v >> 4;
        v |= v >> 8;
        v |= v >> 16;
        return v + 1;
    }

    // A floating value as an integer, truncated toward zero and held within the integer's
    // range (NaN gives 0): a value too large for the type never makes an undefined one.
    template <class Int>
    static Int SaturatingCast(double value) {
        if (std::isnan(value)) return 0;
        constexpr auto lo = std::numeric_limits<Int>::min();
        constexpr auto hi = std::numeric_limits<Int>::max();
        if (value <= static_cast<double>(lo)) return lo;
        // The largest 64-bit integer rounds up as a double: compare with >=.
        if (value >= static_cast<double>(hi)) return hi;
        return static_cast<Int>(value);
    }
    static int32_t SaturatingToInt32(double value) { return SaturatingCast<int32_t>(value); }
    static int64_t SaturatingToInt64(double value) { return SaturatingCast<int64_t>(value); }
    // The largest integer not above the value, held as SaturatingCast holds it.
    static int32_t SaturatingFloorToInt32(double value) {
        return SaturatingCast<int32_t>(std::floor(value));
    }
};

}  // namespace vorn::runtime
