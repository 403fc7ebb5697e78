/*
 * Finds the objects under a pointer by mapping its screen position into the rectangle's own
 * coordinates. The list behind Active holds an entry from OnEnabled until OnDisable, in order of
 * enabling.
 */
#include "engine/ui/GraphicRaycaster.h"

#include <algorithm>

#include "engine/core/MainThreadCheck.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"

namespace vorn::engine::ui {
namespace {

std::vector<GraphicRaycaster*>& Registered() {
    static std::vector<GraphicRaycaster*> raycasters;  // main thread only
    return raycasters;
}

}  // namespace

void GraphicRaycaster::Raycast(const PointerEventData& eventData,
                               std::vector<RaycastResult>& results) const {
    VORN_MAIN_THREAD_ONLY("GraphicRaycaster::Raycast");
    auto* object = sceneObject();
    // Without an object, a canvas or a rectangle, or while inactive, the cast adds nothing and
    // leaves earlier results in place.
    if (!object || !IsActive()) return;
    auto canvas = object->Get<Canvas>();
    auto rect = object->Get<UiRect>();
    if (!canvas || !rect) return;
    const float scale = canvas->scaleFactor() > 0 ? canvas->scaleFactor() : 1;
    const Rect area = rect->rect();
    // Adding the area's lower-left corner moves the origin: at scale 0.5 and area.y -300, screen y
    // 100 becomes 200 - 300 = -100.
    const Vector2 local{eventData.screenPosition.x / scale + area.x,
                        eventData.screenPosition.y / scale + area.y};
    for (SceneObject* hit : PointerEvents::HitsAt(*object, local))
        results.push_back({hit, eventData.screenPosition});
}

std::vector<GraphicRaycaster*> GraphicRaycaster::Active() {
    VORN_MAIN_THREAD_ONLY("GraphicRaycaster::Active");
    return Registered();
}

void GraphicRaycaster::OnEnabled() {
    Registered().push_back(this);
}

void GraphicRaycaster::OnDisable() {
    std::erase(Registered(), this);
}

}  // namespace vorn::engine::ui
