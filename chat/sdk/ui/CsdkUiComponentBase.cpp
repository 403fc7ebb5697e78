/*
 * Forwards the UI helpers of the component base to CsdkUiToolkit after a main-thread check that
 * names the calling method. The component adds its own scene object as the starting point for
 * lookups, while the template and canvas group calls work purely on the arguments they are given.
 */
#include "chat/sdk/ui/CsdkUiComponentBase.h"

#include "engine/core/MainThreadCheck.h"

namespace vorn::chat {

engine::SceneObject* CsdkUiComponentBase::GetChild(std::string_view childName,
                                                   std::string_view sourceName) {
    VORN_MAIN_THREAD_ONLY("CsdkUiComponentBase::GetChild");
    return CsdkUiToolkit::GetChild(sceneObject(), childName, sourceName);
}

engine::SceneObject* CsdkUiComponentBase::GetChildByPath(const std::string& path, bool fuzzy) {
    VORN_MAIN_THREAD_ONLY("CsdkUiComponentBase::GetChildByPath");
    // Without an explicit root the search starts at the component's own object.
    return GetChildByPath(sceneObject(), path, fuzzy);
}

engine::SceneObject* CsdkUiComponentBase::GetChildByPath(engine::SceneObject* root,
                                                         const std::string& path, bool fuzzy) {
    VORN_MAIN_THREAD_ONLY("CsdkUiComponentBase::GetChildByPath");
    // The component's own object goes along with the root, so the toolkit receives both even when
    // the search starts elsewhere.
    return CsdkUiToolkit::GetChildByPath(sceneObject(), root, path, fuzzy, kNotice);
}

std::shared_ptr<engine::SceneObject> CsdkUiComponentBase::AddTemplateAtSceneObject(
    engine::SceneObject* parent, const std::string& templatePath, bool worldPositionStays) {
    VORN_MAIN_THREAD_ONLY("CsdkUiComponentBase::AddTemplateAtSceneObject");
    return CsdkUiToolkit::AddTemplateAtSceneObject(parent, templatePath, worldPositionStays);
}

void CsdkUiComponentBase::ShowCanvasGroup(engine::ui::CanvasGroup* canvasGroup) {
    VORN_MAIN_THREAD_ONLY("CsdkUiComponentBase::ShowCanvasGroup");
    CsdkUiToolkit::ShowCanvasGroup(canvasGroup);
}

void CsdkUiComponentBase::HideCanvasGroup(engine::ui::CanvasGroup* canvasGroup) {
    VORN_MAIN_THREAD_ONLY("CsdkUiComponentBase::HideCanvasGroup");
    CsdkUiToolkit::HideCanvasGroup(canvasGroup);
}

}  // namespace vorn::chat
