#include "engine/ui/Button.h"

#include "engine/core/Debug.h"

namespace vorn::engine::ui {

int ButtonClickedEvent::AddListener(std::function<void()> listener) {
    int id = nextId_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void ButtonClickedEvent::RemoveListener(int id) {
    std::erase_if(listeners_, [id](auto& l) { return l.first == id; });
}

void ButtonClickedEvent::RemoveAllListeners() {
    listeners_.clear();
}

void ButtonClickedEvent::Invoke() {
    auto listeners = listeners_;  // a listener may add or remove listeners
    for (auto& [id, fn] : listeners) {
        if (!fn) continue;
        try {
            fn();
        } catch (...) {
            Debug::LogException(std::current_exception());
        }
    }
}

bool Button::Press() {
    if (!isActiveAndEnabled() || !interactable_) return false;
    onClick_.Invoke();
    return true;
}

}  // namespace vorn::engine::ui
