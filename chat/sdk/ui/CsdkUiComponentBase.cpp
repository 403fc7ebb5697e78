#include "chat/sdk/ui/CsdkUiComponentBase.h"

namespace vorn::chat {

engine::GameObject* CsdkUiComponentBase::GetChild(std::string_view childName,
                                                  std::string_view sourceName) {
    return CsdkUiToolkit::GetChild(gameObject(), childName, sourceName);
}

engine::GameObject* CsdkUiComponentBase::GetChildByPath(const std::string& path, bool fuzzy) {
    return GetChildByPath(gameObject(), path, fuzzy);
}

engine::GameObject* CsdkUiComponentBase::GetChildByPath(engine::GameObject* root,
                                                        const std::string& path, bool fuzzy) {
    return CsdkUiToolkit::GetChildByPath(gameObject(), root, path, fuzzy, kNotice);
}

std::shared_ptr<engine::GameObject> CsdkUiComponentBase::AddTemplateAtSceneObject(
    engine::GameObject* parent, const std::string& templatePath, bool worldPositionStays) {
    return CsdkUiToolkit::AddTemplateAtSceneObject(parent, templatePath, worldPositionStays);
}

void CsdkUiComponentBase::ShowCanvasGroup(engine::ui::CanvasGroup* canvasGroup) {
    CsdkUiToolkit::ShowCanvasGroup(canvasGroup);
}

void CsdkUiComponentBase::HideCanvasGroup(engine::ui::CanvasGroup* canvasGroup) {
    CsdkUiToolkit::HideCanvasGroup(canvasGroup);
}

}  // namespace vorn::chat
