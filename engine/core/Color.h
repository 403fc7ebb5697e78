#pragma once

#include <cstdint>

namespace vorn::engine {

// A colour of four floating-point channels, nominally 0 to 1.
struct Color {
    float r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Color&) const = default;

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

// A colour of four bytes, as meshes store it.
struct ByteColor {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const ByteColor&) const = default;

    // Per channel: clamped to [0, 1], times 255, rounded half to even (NaN counts as 0).
    static ByteColor FromColor(const Color& c);
    static uint8_t ChannelToByte(float channel);
    Color ToColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }

    static constexpr ByteColor White() { return {255, 255, 255, 255}; }
};

}  // namespace vorn::engine
