#include "chat/sdk/ui/CsdkUiComponentBase.h"

#include "engine/core/MainThreadCheck.h"

namespace vorn::chat {

engine::GameObject* CsdkUiComponentBase::GetChild(std::string_view childName,
                                                  std::string_view sourceName) {
    VORN_MAIN_THREAD_ONLY("CsdkUiComponentBase::GetChild");
    return CsdkUiToolkit::GetChild(gameObject(), childName, sourceName);
}

engine::GameObject* CsdkUiComponentBase::GetChildByPath(const std::string& path, bool fuzzy) {
    VORN_MAIN_THREAD_ONLY("CsdkUiComponentBase::GetChildByPath");
    return GetChildByPath(gameObject(), path, fuzzy);
}

engine::GameObject* CsdkUiComponentBase::GetChildByPath(engine::GameObject* root,
                                                        const std::string& path, bool fuzzy) {
    VORN_MAIN_THREAD_ONLY("CsdkUiComponentBase::GetChildByPath");
    return CsdkUiToolkit::GetChildByPath(gameObject(), root, path, fuzzy, kNotice);
}

std::shared_ptr<engine::GameObject> CsdkUiComponentBase::AddTemplateAtSceneObject(
    engine::GameObject* parent, const std::string& templatePath, bool worldPositionStays) {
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
