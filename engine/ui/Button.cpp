/*
 * Turns a left click into an onClick event by way of Press, which refuses while the button is
 * inactive or not interactable.
 */
#include "engine/ui/Button.h"

#include "engine/core/MainThreadCheck.h"
#include "engine/core/SceneObject.h"

namespace vorn::engine::ui {

bool Button::Press() {
    VORN_MAIN_THREAD_ONLY("Button::Press");
    if (!IsActive() || !interactable_) return false;
    onClick_.Invoke();
    return true;
}

void Button::OnClicked(PointerInfo& eventData) {
    // Press's result is dropped, so a refused click ends here silently.
    if (eventData.button == PointerButton::Left) Press();
}

std::shared_ptr<Component> Button::CloneOnto(SceneObject& copy) const {
    auto c = copy.Attach<Button>();
    c->interactable_ = interactable_;
    return c;
}

}  // namespace vorn::engine::ui
