/*
 * Turns a pointer's screen position into the canvas's layout units and appends what lies there.
 * Enabling and disabling keep one shared list of raw pointers. Active hands out a copy of it, so
 * the list may change while a caller loops.
 */
#include "engine/ui/GraphicHitTest.h"

#include <algorithm>

#include "engine/core/MainThreadCheck.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"

namespace vorn::engine::ui {
namespace {

std::vector<GraphicHitTest*>& Registered() {
    static std::vector<GraphicHitTest*> raycasters;  // main thread only
    return raycasters;
}

}  // namespace

void GraphicHitTest::Raycast(const PointerInfo& eventData, std::vector<HitResult>& results) const {
    VORN_MAIN_THREAD_ONLY("GraphicHitTest::Raycast");
    auto* object = sceneObject();
    if (!object || !IsActive()) return;
    auto canvas = object->Get<Canvas>();
    auto rect = object->Get<UiRect>();
    if (!canvas || !rect) return;
    // A scale of zero, below zero or NaN counts as 1, so the division below never has a zero
    // divisor.
    const float scale = canvas->scaleFactor() > 0 ? canvas->scaleFactor() : 1;
    const Rect area = rect->rect();
    // At scale 2 with area.x -400, screen x 500 becomes 250 - 400 = -150.
    const Vector2 local{eventData.screenPosition.x / scale + area.x,
                        eventData.screenPosition.y / scale + area.y};
    for (SceneObject* hit : PointerEvents::HitsAt(*object, local))
        results.push_back({hit, eventData.screenPosition});
}

std::vector<GraphicHitTest*> GraphicHitTest::Active() {
    VORN_MAIN_THREAD_ONLY("GraphicHitTest::Active");
    return Registered();
}

void GraphicHitTest::OnEnabled() {
    Registered().push_back(this);
}

void GraphicHitTest::OnDisable() {
    std::erase(Registered(), this);
}

}  // namespace vorn::engine::ui
