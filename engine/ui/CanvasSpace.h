#pragma once

#include <optional>
#include <vector>

#include "engine/core/Vectors.h"

namespace vorn::engine {
class SceneObject;
}

namespace vorn::engine::ui {

class Canvas;

// A scale and then an offset, which is all a UI node's placement can be (nodes do not rotate).
struct Placement {
    Vector2 scale{1, 1};
    Vector2 offset;

    Vector2 Apply(const Vector2& p) const {
        return {p.x * scale.x + offset.x, p.y * scale.y + offset.y};
    }
    // This placement after an inner one: Apply(inner.Apply(p)).
    Placement After(const Placement& inner) const {
        return {{scale.x * inner.scale.x, scale.y * inner.scale.y}, Apply(inner.offset)};
    }
};

// Where UI nodes lie relative to each other, from the anchors, anchored positions and scales
// of their rectangles (an object without a rectangle adds nothing). Main thread only.
class CanvasSpace {
public:
    // From node's local units to those of ancestor (the node itself included); nothing when
    // ancestor is not above node.
    static std::optional<Placement> LocalToAncestor(const SceneObject& node,
                                                    const SceneObject& ancestor);
    // The nearest canvas at or above the object.
    static Canvas* FindCanvas(const SceneObject& object);
    // The active objects of a tree in the order a canvas draws them: each object before its
    // children, children in order; what comes later is drawn over what came before.
    static std::vector<SceneObject*> InDrawOrder(SceneObject& root);
    // The point of ancestor's local units in node's local units; nothing when ancestor is not
    // above node or a scale on the way is 0.
    static std::optional<Vector2> AncestorToLocal(const SceneObject& node,
                                                  const SceneObject& ancestor,
                                                  const Vector2& point);
};

}  // namespace vorn::engine::ui
