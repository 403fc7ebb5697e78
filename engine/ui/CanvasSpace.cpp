/*
 * Works out where UI nodes lie relative to an ancestor and in what order they are drawn.
 * LocalToAncestor climbs the parent chain, composing one placement per rectangle, and
 * AncestorToLocal inverts its result to map a point back down.
 */
#include "engine/ui/CanvasSpace.h"

#include "engine/core/MainThreadCheck.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"

namespace vorn::engine::ui {

std::optional<Placement> CanvasSpace::LocalToAncestor(const SceneObject& node,
                                                      const SceneObject& ancestor) {
    VORN_MAIN_THREAD_ONLY("CanvasSpace::LocalToAncestor");
    Placement total;
    for (const SceneObject* o = &node; o; o = o->parent()) {
        // Tested before the rectangle is read, so the ancestor's own placement is left out and a
        // node measured against itself gets the identity.
        if (o == &ancestor) return total;
        if (auto rt = o->Get<UiRect>()) {
            const Vector3& s = rt->localScale();
            // The parent's step wraps the total so far: scale 2, offset 10 inside scale 3, offset
            // 5 gives scale 6, offset 5 + 3 * 10 = 35.
            total = Placement{{s.x, s.y}, rt->localPositionInParent()}.After(total);
        }
    }
    return std::nullopt;
}

std::vector<SceneObject*> CanvasSpace::InDrawOrder(SceneObject& root) {
    VORN_MAIN_THREAD_ONLY("CanvasSpace::InDrawOrder");
    std::vector<SceneObject*> order;
    if (!root.activatedInTree()) return order;
    std::vector<SceneObject*> pending{&root};
    while (!pending.empty()) {
        auto* node = pending.back();
        pending.pop_back();
        order.push_back(node);
        const auto& children = node->children();
        // The stack pops its last entry first, so children are pushed in reverse to come out in
        // order. An inactive child is not pushed, which leaves out its whole subtree.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if ((*it)->activatedInTree()) pending.push_back(*it);
    }
    return order;
}

std::optional<Vector2> CanvasSpace::AncestorToLocal(const SceneObject& node,
                                                    const SceneObject& ancestor,
                                                    const Vector2& point) {
    VORN_MAIN_THREAD_ONLY("CanvasSpace::AncestorToLocal");
    auto placement = LocalToAncestor(node, ancestor);
    // A zero scale flattens an axis and cannot be undone by division.
    if (!placement || placement->scale.x == 0 || placement->scale.y == 0) return std::nullopt;
    // With scale 6 and offset 35, the ancestor's 47 maps to (47 - 35) / 6 = 2.
    return Vector2{(point.x - placement->offset.x) / placement->scale.x,
                   (point.y - placement->offset.y) / placement->scale.y};
}

Canvas* CanvasSpace::FindCanvas(const SceneObject& object) {
    VORN_MAIN_THREAD_ONLY("CanvasSpace::FindCanvas");
    for (const SceneObject* o = &object; o; o = o->parent())
        if (auto canvas = o->Get<Canvas>()) return canvas.get();
    return nullptr;
}

}  // namespace vorn::engine::ui
