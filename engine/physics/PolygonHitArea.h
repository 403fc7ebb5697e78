#pragma once

#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Vectors.h"

namespace vorn::engine {

// A 2-D collider shaped by one closed path of points in its object's local units, in the
// order they were given. Main thread only.
class PolygonHitArea : public Component {
public:
    const std::vector<Vector2>& points() const { return points_; }
    void SetPoints(std::vector<Vector2> points) { points_ = std::move(points); }

private:
    std::vector<Vector2> points_;
};

}  // namespace vorn::engine
