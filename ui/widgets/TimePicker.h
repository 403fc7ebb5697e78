#pragma once

#include <memory>

#include "engine/ui/ChildLayout.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UiComponent.h"

namespace vorn::ui {

// The beginning of an hour and minute picker: it only follows drags of the hour list. Each
// value change of the hour scroll view sets the dragging and dirty marks; late in each frame,
// while dirty, a set dragging mark is cleared. Main thread only.
class TimePicker : public engine::ui::UiComponent {
public:
    std::shared_ptr<engine::ui::ScrollView> m_HourScrollView;
    std::shared_ptr<engine::ui::RowLayout> m_HourLayoutGroup;
    std::shared_ptr<engine::ui::ScrollView> m_MinuteScrollView;
    float m_Velocity = 0;
    float m_ItemHeight = 0;

    bool dragging() const { return m_Dragging; }
    bool dirty() const { return m_Dirty; }
    // The item height becomes a fifth of the hour view's viewport height.
    void UpdateScrollView();

protected:
    void Start() override;
    void AfterUpdate() override;

private:
    bool m_Dragging = false;
    bool m_Dirty = false;
};

}  // namespace vorn::ui
