#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "engine/core/Component.h"

namespace vorn::engine::ui {

// The click event of a button: listeners run in the order they were added; one that fails is
// logged as an unhandled failure and the others still run.
class ButtonClickedEvent {
public:
    int AddListener(std::function<void()> listener);
    void RemoveListener(int id);
    void RemoveAllListeners();
    void Invoke();
    int listenerCount() const { return static_cast<int>(listeners_.size()); }

private:
    std::vector<std::pair<int, std::function<void()>>> listeners_;
    int nextId_ = 1;
};

// A button. Press stands in for a click: it fires onClick when the button is active, enabled
// and interactable. Main thread only.
class Button : public Component {
public:
    ButtonClickedEvent& onClick() { return onClick_; }
    bool interactable() const { return interactable_; }
    void SetInteractable(bool on) { interactable_ = on; }
    // True when the click reached the listeners.
    bool Press();

private:
    ButtonClickedEvent onClick_;
    bool interactable_ = true;
};

}  // namespace vorn::engine::ui
