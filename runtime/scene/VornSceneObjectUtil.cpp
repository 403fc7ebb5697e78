/*
 * Switches canvas groups on and off, measures UI elements in canvas units, builds node paths and
 * finds descendants by name. It keeps no state: the public methods state the main-thread rule
 * first, then answer a null object with nothing done or an empty result. Showing and hiding share
 * one helper, and both path builders climb parent links, putting each name in front of the text so
 * far.
 */
#include "runtime/scene/VornSceneObjectUtil.h"

#include "engine/core/Camera.h"
#include "engine/core/Debug.h"
#include "engine/core/MainThreadCheck.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiRectMath.h"

namespace vorn::runtime {

using engine::SceneObject;

namespace {

void SetCanvasGroup(SceneObject* obj, bool shown) {
    if (!obj) return;
    auto group = obj->Get<engine::ui::CanvasGroup>();
    if (!group) {
        // Hide reports with Show's text as well.
        engine::Debug::LogError(obj->name() + ".ShowCanvasGroup() not as CanvasGroup");
        return;
    }
    // The three settings move together, since alpha alone would not switch off interaction or
    // pointer hits.
    group->SetAlpha(shown ? 1.0f : 0.0f);
    group->SetInteractable(shown);
    group->SetBlocksRaycasts(shown);
}

}  // namespace

void VornSceneObjectUtil::ShowCanvasGroup(SceneObject* obj) {
    VORN_MAIN_THREAD_ONLY("VornSceneObjectUtil::ShowCanvasGroup");
    SetCanvasGroup(obj, true);
}

void VornSceneObjectUtil::HideCanvasGroup(SceneObject* obj) {
    VORN_MAIN_THREAD_ONLY("VornSceneObjectUtil::HideCanvasGroup");
    SetCanvasGroup(obj, false);
}

engine::Rect VornSceneObjectUtil::GetUIRectInCanvas(const SceneObject* root,
                                                    const SceneObject* ui) {
    VORN_MAIN_THREAD_ONLY("VornSceneObjectUtil::GetUIRectInCanvas");
    if (!root || !ui || !root->Get<engine::ui::Canvas>()) return {};
    auto canvasRect = root->Get<engine::ui::UiRect>();
    auto uiRect = ui->Get<engine::ui::UiRect>();
    if (!canvasRect || !uiRect) return {};
    auto camera = root->Get<engine::Camera>();
    const engine::Vector3& p = uiRect->position();
    // A point that cannot be converted becomes the canvas's local origin, so the result is then
    // centred on zero.
    const engine::Vector2 at = engine::ui::UiRectMath::ScreenPointToLocalPointInRectangle(
                                   *canvasRect, {p.x, p.y}, camera.get())
                                   .value_or(engine::Vector2{});
    const engine::Rect r = uiRect->rect();
    // Only the size of r is used. A 40 by 20 element at (100, 50) gives x 80, y 40.
    return {at.x - r.width / 2, at.y - r.height / 2, r.width, r.height};
}

std::string VornSceneObjectUtil::GetHierarchyPath(const SceneObject* obj, const SceneObject* top) {
    VORN_MAIN_THREAD_ONLY("VornSceneObjectUtil::GetHierarchyPath");
    if (!obj) return {};
    std::string path = obj->name();
    // For a/b/c with top at a this gives "b/c". If obj is itself top, the walk starts above it and
    // runs to the scene root.
    for (const SceneObject* node = obj->parent(); node && node != top; node = node->parent())
        path = node->name() + "/" + path;
    return path;
}

std::string VornSceneObjectUtil::GetControlFullPath(const SceneObject* control) {
    VORN_MAIN_THREAD_ONLY("VornSceneObjectUtil::GetControlFullPath");
    if (!control) return {};
    std::string path = control->name();
    // The canvas test comes before the step up, so a control with its own canvas answers just its
    // name.
    for (const SceneObject* node = control; !node->Get<engine::ui::Canvas>() && node->parent();) {
        node = node->parent();
        path = node->name() + "/" + path;
    }
    return path;
}

SceneObject* VornSceneObjectUtil::FindTransformInChild(SceneObject* root, std::string_view name) {
    VORN_MAIN_THREAD_ONLY("VornSceneObjectUtil::FindTransformInChild");
    if (!root) return nullptr;
    if (auto* hit = root->FindChild(name)) return hit;
    // A child's whole subtree is searched before its next sibling, so a deep hit there wins over a
    // shallower one further on.
    for (auto* child : root->children()) {
        if (child->IsDestroyed()) continue;
        if (auto* hit = FindTransformInChild(child, name)) return hit;
    }
    return nullptr;
}

}  // namespace vorn::runtime
