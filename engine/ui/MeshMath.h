#pragma once

#include <cmath>

#include "engine/core/Vectors.h"

namespace vorn::engine::ui {

// Arithmetic shared by the mesh builders, safe for degenerate inputs: a zero (or vanishing)
// span gives 0 where a quotient would be infinite or NaN.
struct MeshMath {
    // num / den, or 0 when the quotient is not a finite number.
    static float SafeRatio(float num, float den) {
        if (den == 0) return 0;
        const float q = num / den;
        return std::isfinite(q) ? q : 0.0f;
    }

    // The texture coordinates at point p when rectangle r is mapped onto the coordinate
    // rectangle uv ((x, y) at r's minimum corner, (z, w) at its maximum one).
    static Vector4 UvAt(const Vector4& uv, const Rect& r, const Vector2& p) {
        return {uv.x + (uv.z - uv.x) * SafeRatio(p.x - r.x, r.width),
                uv.y + (uv.w - uv.y) * SafeRatio(p.y - r.y, r.height), 0, 0};
    }

    static bool Finite(const Vector2& p) { return std::isfinite(p.x) && std::isfinite(p.y); }
};

}  // namespace vorn::engine::ui
