/*
 * Turns floating-point colours into bytes, channel by channel, with out-of-range values clamped.
 */
#include "engine/core/Color.h"

#include <cmath>

namespace vorn::engine {

uint8_t ByteColor::ChannelToByte(float channel) {
    if (!(channel > 0)) return 0;  // also NaN
    if (channel >= 1) return 255;
    const float scaled = channel * 255.0f;
    const float below = std::floor(scaled);
    const float rest = scaled - below;
    auto whole = static_cast<int>(below);
    // An exact half goes to the even neighbour: 0.5 scales to 127.5, and as 127 is odd the result
    // is 128.
    if (rest > 0.5f || (rest == 0.5f && whole % 2 == 1)) ++whole;
    return static_cast<uint8_t>(whole);
}

ByteColor ByteColor::FromColor(const Color& c) {
    return {ChannelToByte(c.r), ChannelToByte(c.g), ChannelToByte(c.b), ChannelToByte(c.a)};
}

}  // namespace vorn::engine
