#pragma once

#include "engine/core/Color.h"
#include "engine/core/Vectors.h"

namespace vorn::runtime {

// The engine's single-precision vectors and colour, for the helpers' geometry.
using Vector2 = engine::Vector2;
using Vector3 = engine::Vector3;

using Color = engine::Color;

}  // namespace vorn::runtime
