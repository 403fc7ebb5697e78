/*
 * Stores each scroll position clamped to [0, 1], so 1.5 becomes 1; no content is moved.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>

namespace vorn::engine::ui {

void ScrollRect::SetVerticalNormalizedPosition(float value) {
    vertical_ = std::clamp(value, 0.0f, 1.0f);
}

void ScrollRect::SetHorizontalNormalizedPosition(float value) {
    horizontal_ = std::clamp(value, 0.0f, 1.0f);
}

}  // namespace vorn::engine::ui
