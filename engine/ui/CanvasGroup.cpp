/*
 * Stores a group's alpha, held within 0 to 1.
 */
#include "engine/ui/CanvasGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/core/MainThreadCheck.h"

namespace vorn::engine::ui {

void CanvasGroup::SetAlpha(float alpha) {
    VORN_MAIN_THREAD_ONLY("CanvasGroup::SetAlpha");
    // std::clamp would let NaN through, so it is caught first.
    alpha_ = std::isnan(alpha) ? 0.0f : std::clamp(alpha, 0.0f, 1.0f);
}

}  // namespace vorn::engine::ui
