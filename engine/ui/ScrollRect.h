#pragma once

#include "engine/core/Component.h"

namespace vorn::engine::ui {

// A scroll view; positions are normalised, 0 at the bottom (or left) and 1 at the top.
class ScrollRect : public Component {
public:
    float verticalNormalizedPosition() const { return vertical_; }
    void SetVerticalNormalizedPosition(float value);
    float horizontalNormalizedPosition() const { return horizontal_; }
    void SetHorizontalNormalizedPosition(float value);

private:
    float vertical_ = 1.0f;
    float horizontal_ = 0.0f;
};

}  // namespace vorn::engine::ui
