/*
 * Keeps a weak reference to the router enabled last and passes a pointer event on to the enabled
 * ray casters.
 */
#include "engine/ui/InputRouter.h"

#include "engine/core/MainThreadCheck.h"

namespace vorn::engine::ui {
namespace {

std::weak_ptr<InputRouter>& Current() {
    static std::weak_ptr<InputRouter> current;  // main thread only
    return current;
}

}  // namespace

std::shared_ptr<InputRouter> InputRouter::current() {
    VORN_MAIN_THREAD_ONLY("InputRouter::current");
    auto system = Current().lock();
    // A router that is gone or inactive is reported as null.
    return Alive(system) && system->IsActive() ? system : nullptr;
}

void InputRouter::RaycastAll(const PointerInfo& eventData, std::vector<HitResult>& results) const {
    VORN_MAIN_THREAD_ONLY("InputRouter::RaycastAll");
    results.clear();
    // Walked backwards, because the list runs from the first enabled to the last.
    auto raycasters = GraphicHitTest::Active();
    for (auto it = raycasters.rbegin(); it != raycasters.rend(); ++it)
        (*it)->Raycast(eventData, results);
}

void InputRouter::OnEnabled() {
    Current() = std::static_pointer_cast<InputRouter>(shared_from_this());
}

void InputRouter::OnDisable() {
    // Disabling an older router leaves a newer one current.
    if (Current().lock().get() == this) Current().reset();
}

}  // namespace vorn::engine::ui
