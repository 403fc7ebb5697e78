#include "engine/ui/CanvasGroup.h"

#include <algorithm>
#include <cmath>

namespace vorn::engine::ui {

void CanvasGroup::SetAlpha(float alpha) {
    alpha_ = std::isnan(alpha) ? 0.0f : std::clamp(alpha, 0.0f, 1.0f);
}

}  // namespace vorn::engine::ui
