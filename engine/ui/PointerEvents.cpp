/*
 * Turns a point on a canvas into a click delivered to components. ClickAt takes the first entry of
 * HitsAt and hands it to ExecuteClick, which climbs from there towards the root until an object
 * has an enabled click handler. The object hit and the object that takes the click can therefore
 * differ, as when a label inside a button is hit.
 */
#include "engine/ui/PointerEvents.h"

#include <memory>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/MainThreadCheck.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasSpace.h"
#include "engine/ui/Graphic.h"

namespace vorn::engine::ui {
namespace {

// The shared pointers keep the handlers alive while a click is delivered, even if one of them
// removes another.
std::vector<std::shared_ptr<Component>> ClickHandlers(const SceneObject& object) {
    std::vector<std::shared_ptr<Component>> handlers;
    for (auto& c : object.components())
        if (dynamic_cast<IClickHandler*>(c.get()) && c->isActiveAndEnabled()) handlers.push_back(c);
    return handlers;
}

bool IgnoresPointer(const SceneObject& object) {
    // One group that does not block raycasts, on the object or anywhere above it, is enough to
    // take it out of hit testing.
    for (const SceneObject* o = &object; o; o = o->parent())
        if (auto group = o->Get<CanvasGroup>(); group && !group->blocksRaycasts()) return true;
    return false;
}

}  // namespace

SceneObject* PointerEvents::ExecuteClick(SceneObject& target, PointerInfo& eventData) {
    VORN_MAIN_THREAD_ONLY("PointerEvents::ExecuteClick");
    for (SceneObject* o = &target; o; o = o->parent()) {
        auto handlers = ClickHandlers(*o);
        if (handlers.empty()) continue;
        eventData.pointerPress = o;
        for (auto& h : handlers) {
            // An earlier handler of this same click may have destroyed this one.
            if (h->IsDestroyed()) continue;
            try {
                dynamic_cast<IClickHandler&>(*h).OnClicked(eventData);
            } catch (...) {
                // Logged and not passed on, so the remaining handlers still get the click.
                Debug::LogException(std::current_exception());
            }
        }
        return o;
    }
    return nullptr;
}

std::vector<SceneObject*> PointerEvents::HitsAt(SceneObject& canvasRoot, const Vector2& point) {
    VORN_MAIN_THREAD_ONLY("PointerEvents::HitsAt");
    std::vector<SceneObject*> hits;
    const auto order = CanvasSpace::InDrawOrder(canvasRoot);
    // Walking the draw order backwards puts what is drawn last, and so lies on top, first.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        SceneObject& node = **it;
        auto graphic = node.Get<Graphic>();
        if (!graphic || !graphic->IsActive() || !graphic->raycastTarget() || IgnoresPointer(node))
            continue;
        auto local = CanvasSpace::AncestorToLocal(node, canvasRoot, point);
        if (!local || !graphic->GetPixelAdjustedRect().Contains(*local) ||
            !graphic->IsRaycastLocationValid(*local))
            continue;
        hits.push_back(&node);
    }
    return hits;
}

SceneObject* PointerEvents::ClickAt(SceneObject& canvasRoot, const Vector2& point,
                                    PointerButton button) {
    VORN_MAIN_THREAD_ONLY("PointerEvents::ClickAt");
    const auto hits = HitsAt(canvasRoot, point);
    if (hits.empty()) return nullptr;
    PointerInfo data;
    data.position = point;
    data.button = button;
    return ExecuteClick(*hits.front(), data);
}

}  // namespace vorn::engine::ui
