#pragma once

#include <vector>

#include "engine/core/Vectors.h"

namespace vorn::engine {
class SceneObject;
}

namespace vorn::engine::ui {

enum class PointerButton { Left = 0, Right = 1, Middle = 2 };

// One pointer event: where (in the root canvas's local units) and with which button.
struct PointerInfo {
    Vector2 position;
    // Where on the screen, in pixels from its lower-left corner: what the event system's ray
    // casts read.
    Vector2 screenPosition;
    PointerButton button = PointerButton::Left;
    int clickCount = 1;
    // The object the click was delivered to.
    SceneObject* pointerPress = nullptr;
};

// A component that takes pointer clicks.
class IClickHandler {
public:
    virtual ~IClickHandler() = default;
    virtual void OnClicked(PointerInfo& eventData) = 0;
};

// Pointer clicks, as the UI's event system delivers them. Main thread only.
class PointerEvents {
public:
    // Delivers a click to the nearest object at or above target that has click handlers
    // (active and enabled ones), all of that object's handlers in component order. Answers
    // the object that took it, or null.
    static SceneObject* ExecuteClick(SceneObject& target, PointerInfo& eventData);
    // The graphics at a point of the canvas root's local units that take pointer hits there
    // (active, a raycast target, under no canvas group that blocks them, and valid at that
    // point), topmost first.
    static std::vector<SceneObject*> HitsAt(SceneObject& canvasRoot, const Vector2& point);
    // A click at a point of the canvas root's local units: the topmost of HitsAt receives it
    // through ExecuteClick. Null when none did.
    static SceneObject* ClickAt(SceneObject& canvasRoot, const Vector2& point,
                                PointerButton button = PointerButton::Left);
};

}  // namespace vorn::engine::ui
