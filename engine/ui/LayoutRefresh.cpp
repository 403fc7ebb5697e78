#include "engine/ui/LayoutRefresh.h"

#include "engine/core/MainThreadCheck.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasSpace.h"
#include "engine/ui/ChildLayout.h"
#include "engine/ui/UiRect.h"

namespace vorn::engine::ui {

void LayoutRefresh::RefreshLayoutNow(UiRect& rect) {
    VORN_MAIN_THREAD_ONLY("LayoutRefresh::RefreshLayoutNow");
    auto* object = rect.sceneObject();
    if (!object) return;
    // Draw order is each object before its children: parents are laid out first.
    for (SceneObject* node : CanvasSpace::InDrawOrder(*object))
        for (auto& c : std::vector(node->components()))
            if (auto* group = dynamic_cast<ChildLayout*>(c.get()); group && !c->IsDestroyed())
                group->Rebuild(CanvasRefreshStage::Layout);
}

}  // namespace vorn::engine::ui
