#pragma once

#include <functional>
#include <memory>

#include "engine/core/Camera.h"
#include "engine/core/Component.h"

namespace vorn::engine::ui {

// The root of a UI tree. ForceUpdateCanvases rebuilds every canvas now: it counts the update,
// runs the will-render listeners and then the canvas update registry's queues (layouts, then
// graphics). The stand-in has no render loop of its own: the picture renderer updates the
// canvases before it draws. Main thread only.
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

    // Sprite pixels per layout unit that count as one image pixel per unit (100).
    float referencePixelsPerUnit() const { return referencePixelsPerUnit_; }
    void SetReferencePixelsPerUnit(float value) { referencePixelsPerUnit_ = value; }
    // Screen pixels per layout unit.
    float scaleFactor() const { return scaleFactor_; }
    void SetScaleFactor(float value) { scaleFactor_ = value; }

private:
    std::weak_ptr<Camera> worldCamera_;
    float referencePixelsPerUnit_ = 100;
    float scaleFactor_ = 1;
};

}  // namespace vorn::engine::ui
