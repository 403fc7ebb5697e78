#include "engine/ui/CanvasSpace.h"

#include "engine/core/GameObject.h"
#include "engine/core/MainThreadCheck.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace vorn::engine::ui {

std::optional<Placement> CanvasSpace::LocalToAncestor(const GameObject& node,
                                                      const GameObject& ancestor) {
    VORN_MAIN_THREAD_ONLY("CanvasSpace::LocalToAncestor");
    Placement total;
    for (const GameObject* o = &node; o; o = o->parent()) {
        if (o == &ancestor) return total;
        if (auto rt = o->GetComponent<RectTransform>()) {
            const Vector3& s = rt->localScale();
            total = Placement{{s.x, s.y}, rt->localPositionInParent()}.After(total);
        }
    }
    return std::nullopt;
}

std::vector<GameObject*> CanvasSpace::InDrawOrder(GameObject& root) {
    VORN_MAIN_THREAD_ONLY("CanvasSpace::InDrawOrder");
    std::vector<GameObject*> order;
    if (!root.activeInHierarchy()) return order;
    std::vector<GameObject*> pending{&root};
    while (!pending.empty()) {
        auto* node = pending.back();
        pending.pop_back();
        order.push_back(node);
        const auto& children = node->children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if ((*it)->activeInHierarchy()) pending.push_back(*it);
    }
    return order;
}

std::optional<Vector2> CanvasSpace::AncestorToLocal(const GameObject& node,
                                                    const GameObject& ancestor,
                                                    const Vector2& point) {
    VORN_MAIN_THREAD_ONLY("CanvasSpace::AncestorToLocal");
    auto placement = LocalToAncestor(node, ancestor);
    if (!placement || placement->scale.x == 0 || placement->scale.y == 0) return std::nullopt;
    return Vector2{(point.x - placement->offset.x) / placement->scale.x,
                   (point.y - placement->offset.y) / placement->scale.y};
}

Canvas* CanvasSpace::FindCanvas(const GameObject& object) {
    VORN_MAIN_THREAD_ONLY("CanvasSpace::FindCanvas");
    for (const GameObject* o = &object; o; o = o->parent())
        if (auto canvas = o->GetComponent<Canvas>()) return canvas.get();
    return nullptr;
}

}  // namespace vorn::engine::ui
