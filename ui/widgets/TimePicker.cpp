/*
 * Start subscribes to hour scrolling, and the callback leaves marks that AfterUpdate reads later.
 */
#include "ui/widgets/TimePicker.h"

#include "engine/core/MainThreadCheck.h"
#include "engine/ui/UiRect.h"

namespace vorn::ui {

void TimePicker::UpdateScrollView() {
    VORN_MAIN_THREAD_ONLY("TimePicker::UpdateScrollView");
    auto* view = engine::Alive(m_HourScrollView) ? m_HourScrollView->viewRect() : nullptr;
    // A viewport 200 high gives 40; without one the previous height stays.
    if (view) m_ItemHeight = view->rect().height / 5;
}

void TimePicker::Start() {
    if (!engine::Alive(m_HourScrollView)) return;
    // Held weakly, so the listener doesn't keep the picker alive.
    std::weak_ptr<Component> self = weak_from_this();
    m_HourScrollView->onValueChanged().AddListener([self](engine::Vector2) {
        if (auto c = self.lock(); c && !c->IsDestroyed()) {
            auto& picker = static_cast<TimePicker&>(*c);
            picker.m_Dragging = true;
            picker.m_Dirty = true;
        }
    });
}

void TimePicker::AfterUpdate() {
    // Dragging therefore lasts only from a scroll callback to this next call.
    if (m_Dirty && m_Dragging) m_Dragging = false;
}

}  // namespace vorn::ui
