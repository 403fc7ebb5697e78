#pragma once

#include "engine/core/Component.h"

namespace vorn::engine::ui {

// Fades a UI subtree and decides whether it takes input. Main thread only.
class CanvasGroup : public Component {
public:
    float alpha() const { return alpha_; }
    // Kept within [0, 1].
    void SetAlpha(float alpha);
    bool interactable() const { return interactable_; }
    void SetInteractable(bool on) { interactable_ = on; }
    // Whether pointer hits land on the subtree.
    bool blocksRaycasts() const { return blocksRaycasts_; }
    void SetBlocksRaycasts(bool on) { blocksRaycasts_ = on; }

private:
    float alpha_ = 1;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
};

}  // namespace vorn::engine::ui
