#pragma once

#include "engine/core/Vectors.h"

namespace vorn::runtime {

// The engine's single-precision vectors, for the helpers' geometry.
using Vector2 = engine::Vector2;
using Vector3 = engine::Vector3;

struct Color {
    float r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Color&) const = default;
};

}  // namespace vorn::runtime
