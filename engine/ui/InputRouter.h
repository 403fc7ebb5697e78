#pragma once

#include <memory>
#include <vector>

#include "engine/ui/GraphicHitTest.h"
#include "engine/ui/UiComponent.h"

namespace vorn::engine::ui {

// The UI's event system: the one enabled last is current. Its ray cast asks every enabled
// GraphicHitTest, the canvas enabled last first (it is drawn over the others).
// Main thread only.
class InputRouter : public UiComponent {
public:
    // Null when none is enabled.
    static std::shared_ptr<InputRouter> current();

    // Replaces results with the hits at the event's screen position, topmost first.
    void RaycastAll(const PointerInfo& eventData, std::vector<HitResult>& results) const;

protected:
    void OnEnabled() override;
    void OnDisable() override;
};

}  // namespace vorn::engine::ui
