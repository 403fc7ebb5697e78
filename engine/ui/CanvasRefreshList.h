#pragma once

#include <memory>
#include <vector>

namespace vorn::engine {
class Component;
}

namespace vorn::engine::ui {

// The stages of a canvas update, in the order they run: three layout stages, then two
// graphic stages.
enum class CanvasRefreshStage {
    Prelayout = 0,
    Layout = 1,
    PostLayout = 2,
    PreRender = 3,
    LatePreRender = 4,
    MaxUpdateValue = 5,
};

// Something a canvas update rebuilds. Implemented by components only.
class ICanvasRefreshable {
public:
    virtual ~ICanvasRefreshable() = default;
    virtual void Rebuild(CanvasRefreshStage stage) = 0;
    // After every layout stage has run for every queued element.
    virtual void LayoutComplete() {}
    // After every graphic stage has run for every queued element.
    virtual void GraphicUpdateComplete() {}
};

// The queues of a canvas update: elements registered for a layout rebuild run the layout
// stages (parents before children), then elements registered for a graphic rebuild run the
// graphic stages; each element once per update however often it registered. An element whose
// component is destroyed is skipped; one that fails is logged and the others still run.
// Registering for the stage that is running now is refused with an error (false).
// Main thread only, checked in debug builds.
class CanvasRefreshList {
public:
    static bool RegisterCanvasElementForLayoutRebuild(Component& element);
    static bool RegisterCanvasElementForGraphicRebuild(Component& element);
    static void UnRegisterCanvasElementForRebuild(Component& element);
    static bool IsRebuildingLayout();
    static bool IsRebuildingGraphics();
    // Runs the queues now; the canvas does this when it is updated.
    static void PerformUpdate();
    static int pendingLayoutCount();
    static int pendingGraphicCount();
};

}  // namespace vorn::engine::ui
