#pragma once

#include "engine/ui/ScrollView.h"

namespace vorn::ui {

// A scroll view whose own late update is switched off: no movement, inertia or value events
// from it.
class LocateScrollView : public engine::ui::ScrollView {
public:
    int m_Share = 1;  // not used

protected:
    void AfterUpdate() override {}
};

}  // namespace vorn::ui
