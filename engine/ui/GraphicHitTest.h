#pragma once

#include <vector>

#include "engine/ui/PointerEvents.h"
#include "engine/ui/UiComponent.h"

namespace vorn::engine::ui {

// One thing a pointer ray cast hit.
struct HitResult {
    SceneObject* sceneObject = nullptr;
    // Where on the screen, in pixels from its lower-left corner.
    Vector2 screenPosition;
};

// Finds the graphics of the canvas on its object under a screen point. The canvas is drawn
// over the screen: its root rectangle covers the screen at the canvas's scale factor (screen
// pixels per layout unit), lower-left corner to lower-left corner. Main thread only.
class GraphicHitTest : public UiComponent {
public:
    // Appends the hits at the event's screen position, topmost first.
    void Raycast(const PointerInfo& eventData, std::vector<HitResult>& results) const;
    // The enabled ray casters, in the order they were enabled.
    static std::vector<GraphicHitTest*> Active();

protected:
    void OnEnabled() override;
    void OnDisable() override;
};

}  // namespace vorn::engine::ui
