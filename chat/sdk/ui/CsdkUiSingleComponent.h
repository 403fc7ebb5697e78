#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>

#include "chat/sdk/ui/CsdkUiToolkit.h"
#include "engine/core/MainThreadCheck.h"
#include "runtime/singleton/SingletonSlot.h"
#include "runtime/singleton/VComponentSingleton.h"

namespace vorn::chat {

// Base of a chat panel that exists once (T is the panel's own class): the engine-component
// singleton of T with the UI toolkit rooted at the panel's object, and sprites from the
// built-in resources. Main thread only.
template <class T>
class CsdkUiSingleComponent : public runtime::VComponentSingleton<T> {
public:
    // Panels that override this call it.
    void OnSingletonInit() override { rootSceneObjectName_ = PanelSceneObjectName(); }

    // The panel's scene object name, as recorded when the singleton was made.
    const std::string& rootSceneObjectName() const { return rootSceneObjectName_; }
    // The name of T (without its namespace) unless a panel says otherwise.
    virtual std::string PanelSceneObjectName() const {
        std::string name = runtime::SingletonTypeName(typeid(T).name());
        if (auto sep = name.rfind("::"); sep != std::string::npos) name.erase(0, sep + 2);
        return name;
    }

    engine::SceneObject* GetChild(std::string_view childName, std::string_view sourceName = {}) {
        VORN_MAIN_THREAD_ONLY("CsdkUiSingleComponent::GetChild");
        return CsdkUiToolkit::GetChild(this->sceneObject(), childName, sourceName);
    }
    // A path may also begin with the panel's own name.
    engine::SceneObject* GetChildByPath(std::string path, bool fuzzy = false) {
        VORN_MAIN_THREAD_ONLY("CsdkUiSingleComponent::GetChildByPath");
        if (auto* own = this->sceneObject(); own && path.starts_with(own->name() + "/"))
            path.erase(0, own->name().size() + 1);
        return GetChildByPath(this->sceneObject(), path, fuzzy);
    }
    engine::SceneObject* GetChildByPath(engine::SceneObject* root, const std::string& path,
                                        bool fuzzy = false) {
        VORN_MAIN_THREAD_ONLY("CsdkUiSingleComponent::GetChildByPath");
        return CsdkUiToolkit::GetChildByPath(this->sceneObject(), root, path, fuzzy, kNotice);
    }

    template <class C>
    std::shared_ptr<C> GetChildComponent(const std::string& path, bool fuzzy = false) {
        VORN_MAIN_THREAD_ONLY("CsdkUiSingleComponent::GetChildComponent");
        return GetChildComponent<C>(this->sceneObject(), path, fuzzy);
    }
    template <class C>
    std::shared_ptr<C> GetChildComponent(engine::SceneObject* root, const std::string& path,
                                         bool fuzzy = false) {
        VORN_MAIN_THREAD_ONLY("CsdkUiSingleComponent::GetChildComponent");
        return CsdkUiToolkit::GetChildComponent<C>(this->sceneObject(), root, path, fuzzy, kNotice);
    }

    std::shared_ptr<engine::SceneObject> AddTemplateAtSceneObject(engine::SceneObject* parent,
                                                                  const std::string& templatePath,
                                                                  bool worldPositionStays = false) {
        VORN_MAIN_THREAD_ONLY("CsdkUiSingleComponent::AddTemplateAtSceneObject");
        return CsdkUiToolkit::AddTemplateAtSceneObject(parent, templatePath, worldPositionStays);
    }
    void ShowCanvasGroup(engine::ui::CanvasGroup* canvasGroup) {
        VORN_MAIN_THREAD_ONLY("CsdkUiSingleComponent::ShowCanvasGroup");
        CsdkUiToolkit::ShowCanvasGroup(canvasGroup);
    }
    void HideCanvasGroup(engine::ui::CanvasGroup* canvasGroup) {
        VORN_MAIN_THREAD_ONLY("CsdkUiSingleComponent::HideCanvasGroup");
        CsdkUiToolkit::HideCanvasGroup(canvasGroup);
    }
    std::shared_ptr<engine::ui::Sprite> LoadSpriteByPath(const std::string& path) {
        VORN_MAIN_THREAD_ONLY("CsdkUiSingleComponent::LoadSpriteByPath");
        return CsdkUiToolkit::LoadSpriteByPath(path);
    }

protected:
    CsdkUiSingleComponent() = default;

private:
    static constexpr auto kNotice = CsdkUiToolkit::FullPathNotice::OwnLine;

    std::string rootSceneObjectName_;
};

}  // namespace vorn::chat
