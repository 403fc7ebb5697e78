#pragma once

#include <functional>
#include <memory>

#include "engine/core/Camera.h"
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

    // The camera the canvas is drawn by; null for one drawn over the screen, or once that
    // camera is destroyed.
    std::shared_ptr<Camera> worldCamera() const;
    void SetWorldCamera(const std::shared_ptr<Camera>& camera) { worldCamera_ = camera; }

private:
    std::weak_ptr<Camera> worldCamera_;
};

}  // namespace vorn::engine::ui
