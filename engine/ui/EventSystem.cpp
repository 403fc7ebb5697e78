/*
 * Remembers the event system enabled last and gathers pointer hits from the active raycasters into
 * one list.
 */
#include "engine/ui/EventSystem.h"

#include "engine/core/MainThreadCheck.h"

namespace vorn::engine::ui {
namespace {

std::weak_ptr<EventSystem>& Current() {
    static std::weak_ptr<EventSystem> current;  // main thread only
    return current;
}

}  // namespace

std::shared_ptr<EventSystem> EventSystem::current() {
    VORN_MAIN_THREAD_ONLY("EventSystem::current");
    auto system = Current().lock();
    return Alive(system) && system->IsActive() ? system : nullptr;
}

void EventSystem::RaycastAll(const PointerEventData& eventData,
                             std::vector<RaycastResult>& results) const {
    VORN_MAIN_THREAD_ONLY("EventSystem::RaycastAll");
    // Cleared once here, since all raycasters are handed the same vector.
    results.clear();
    auto raycasters = GraphicRaycaster::Active();
    for (auto it = raycasters.rbegin(); it != raycasters.rend(); ++it)
        (*it)->Raycast(eventData, results);
}

void EventSystem::OnEnabled() {
    Current() = std::static_pointer_cast<EventSystem>(shared_from_this());
}

void EventSystem::OnDisable() {
    // A system disabled after another took over must leave the newer one in place.
    if (Current().lock().get() == this) Current().reset();
}

}  // namespace vorn::engine::ui
