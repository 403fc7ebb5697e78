#pragma once

#include "engine/core/Color.h"
#include "engine/core/Vectors.h"

namespace vorn::engine::ui {

// One vertex of a UI mesh. The plain defaults: position at the origin, normal (0, 0, -1),
// tangent (1, 0, 0, -1), opaque white and all four texture coordinate sets zero.
struct UiVertex {
    Vector3 position;
    Vector3 normal{0, 0, -1};
    Vector4 tangent{1, 0, 0, -1};
    ByteColor color = ByteColor::White();
    Vector4 uv0, uv1, uv2, uv3;

    bool operator==(const UiVertex&) const = default;

    static UiVertex Simple() { return {}; }
};

}  // namespace vorn::engine::ui
