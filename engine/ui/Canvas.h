#pragma once

#include <functional>

#include "engine/core/Component.h"

namespace vorn::engine::ui {

// The root of a UI tree. ForceUpdateCanvases rebuilds every canvas now: here it runs the
// will-render listeners (the layout code of later UI pieces) and counts the updates.
class Canvas : public Component {
public:
    static void ForceUpdateCanvases();
    static int forcedUpdateCount();
    // Answers an id for removal. Main thread only, as all UI is.
    static int AddWillRenderCanvases(std::function<void()> listener);
    static void RemoveWillRenderCanvases(int id);
};

}  // namespace vorn::engine::ui
