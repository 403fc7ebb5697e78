#pragma once

#include <vector>

#include "engine/core/Vectors.h"

namespace vorn::engine {

enum class TouchStage { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

// One finger on the screen; positions are pixels from the screen's lower-left corner.
struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition;
    TouchStage phase = TouchStage::Began;
    int tapCount = 1;
};

// The fingers on the screen this frame. Headless there are none until a test (or the
// platform) sets them; they stay as set until set again. Main thread only.
class Input {
public:
    static int touchCount();
    // Touch i of this frame; a default touch for an index outside them.
    static Touch GetTouch(int index);
    static const std::vector<Touch>& touches();
    static void SetTouches(std::vector<Touch> touches);
    static void ClearTouches() { SetTouches({}); }
};

}  // namespace vorn::engine
