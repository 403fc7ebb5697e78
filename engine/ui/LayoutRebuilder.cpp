#include "engine/ui/LayoutRebuilder.h"

#include "engine/core/MainThreadCheck.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasSpace.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/UiRect.h"

namespace vorn::engine::ui {

void LayoutRebuilder::ForceRebuildLayoutImmediate(UiRect& rect) {
    VORN_MAIN_THREAD_ONLY("LayoutRebuilder::ForceRebuildLayoutImmediate");
    auto* object = rect.sceneObject();
    if (!object) return;
    // Draw order is each object before its children: parents are laid out first.
    for (SceneObject* node : CanvasSpace::InDrawOrder(*object))
        for (auto& c : std::vector(node->components()))
            if (auto* group = dynamic_cast<LayoutGroup*>(c.get()); group && !c->IsDestroyed())
                group->Rebuild(CanvasUpdate::Layout);
}

}  // namespace vorn::engine::ui
