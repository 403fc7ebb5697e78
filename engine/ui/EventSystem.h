#pragma once

#include <memory>
#include <vector>

#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/UiComponent.h"

namespace vorn::engine::ui {

// The UI's event system: the one enabled last is current. Its ray cast asks every enabled
// GraphicRaycaster, the canvas enabled last first (it is drawn over the others).
// Main thread only.
class EventSystem : public UiComponent {
public:
    // Null when none is enabled.
    static std::shared_ptr<EventSystem> current();

    // Replaces results with the hits at the event's screen position, topmost first.
    void RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results) const;

protected:
    void OnEnabled() override;
    void OnDisable() override;
};

}  // namespace vorn::engine::ui
