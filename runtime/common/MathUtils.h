#pragma once

#include <cstdint>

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
};

}  // namespace vorn::runtime
