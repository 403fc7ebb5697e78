/*
 * Holds small numeric helpers: range tests, angle reduction, bit rotation, and packing of four
 * bytes into one integer. The angle functions build on SimplifyDegree_360, which brings its input
 * into the range from 0 up to but not including 360. The byte helpers put the highest byte first,
 * and the colour conversion relies on that order.
 */
#include <bit>
#include <cmath>
#include <utility>

#include "runtime/common/VornCommon.h"

namespace vorn::runtime {

bool VornCommon::FloatEqual(float a, float b, float tolerance) {
    return std::fabs(b - a) <= tolerance;
}

bool VornCommon::IsClamp(int value, int minValue, int maxValue) {
    if (minValue > maxValue) std::swap(minValue, maxValue);
    return value >= minValue && value <= maxValue;
}

int VornCommon::Clamp(int value, int min, int max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

float VornCommon::SimplifyDegree_360(float degreeValue) {
    float d = std::fmod(degreeValue, 360.0f);
    if (d < 0) d += 360.0f;
    if (d >= 360.0f) d -= 360.0f;  // a tiny negative remainder rounds up to 360
    return d;
}

// Folds an angle into -90 to 90 while keeping its sine: 120 gives 60, 200 gives -20 and 300 gives
// -60.
float VornCommon::SimplifyDegree_90(float degreeValue) {
    float d = SimplifyDegree_360(degreeValue);
    if (d > 270) return d - 360;
    if (d > 90) return 180 - d;
    return d;
}

// Turns the shorter way round and stops at the target; maxDelta should not be negative. From 350
// to 10 with a step of 5, the plain difference is -340, so the sign is reversed and the result is
// 355.
float VornCommon::DegreeTowards(float from, float to, float maxDelta) {
    from = SimplifyDegree_360(from);
    to = SimplifyDegree_360(to);
    float diff = to - from;
    float a = std::fabs(diff);
    float s = diff >= 0 ? maxDelta : -maxDelta;
    if (a <= 180) return a < maxDelta ? to : from + s;
    return 360 - a < maxDelta ? to : SimplifyDegree_360(from - s);
}

uint8_t VornCommon::RecyclingShiftLeft(uint8_t v, int bits) {
    bits &= 7;
    // The operands are promoted to int, so the shift by 8 when bits is 0 is defined and gives 0.
    // Rotating 0x81 by 1 gives 0x03.
    return static_cast<uint8_t>((v >> (8 - bits)) | (v << bits));
}

uint8_t VornCommon::RecyclingShiftRight(uint8_t v, int bits) {
    bits &= 7;
    return static_cast<uint8_t>((v << (8 - bits)) | (v >> bits));
}

uint32_t VornCommon::RecyclingShiftLeft(uint32_t v, int bits) {
    return std::rotl(v, bits & 31);
}
uint32_t VornCommon::RecyclingShiftRight(uint32_t v, int bits) {
    return std::rotr(v, bits & 31);
}

std::array<uint8_t, 4> VornCommon::UInt4Bit(uint32_t v) {
    return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

uint32_t VornCommon::Bit4UInt(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
    return (uint32_t{b0} << 24) | (uint32_t{b1} << 16) | (uint32_t{b2} << 8) | uint32_t{b3};
}

Color VornCommon::ConverHex2RGBA(uint32_t hex) {
    auto c = UInt4Bit(hex);
    return {c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f};
}

}  // namespace vorn::runtime
