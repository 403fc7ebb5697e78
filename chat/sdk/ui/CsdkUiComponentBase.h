/*
 * Gives chat UI components child lookup, template and canvas group helpers together with empty
 * lifecycle hooks. Lookups come in pairs: the short form fills in the component's own object as
 * root and calls the form with an explicit root, which hands over to CsdkUiToolkit. The component
 * keeps no data of its own.
 */
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "chat/sdk/ui/CsdkUiToolkit.h"
#include "engine/core/Component.h"
#include "engine/core/MainThreadCheck.h"
#include "engine/core/VisibilityListener.h"

namespace vorn::chat {

// Base of the game's chat UI components: the engine's lifecycle hooks, empty here for panels
// to override (becoming visible stays empty), and the UI toolkit rooted at the component's own
// object. Main thread only.
class CsdkUiComponentBase : public engine::Component, public engine::VisibilityListener {
public:
    engine::SceneObject* GetChild(std::string_view childName, std::string_view sourceName = {});
    // A derived class that declares its own GetChildByPath hides both of these overloads unless it
    // adds a using declaration.
    engine::SceneObject* GetChildByPath(const std::string& path, bool fuzzy = false);
    engine::SceneObject* GetChildByPath(engine::SceneObject* root, const std::string& path,
                                        bool fuzzy = false);

    // Defined in the header because callers choose T, and the compiler needs the body to
    // instantiate it.
    template <class T>
    std::shared_ptr<T> GetChildComponent(const std::string& path, bool fuzzy = false) {
        VORN_MAIN_THREAD_ONLY("CsdkUiComponentBase::GetChildComponent");
        return GetChildComponent<T>(sceneObject(), path, fuzzy);
    }
    template <class T>
    std::shared_ptr<T> GetChildComponent(engine::SceneObject* root, const std::string& path,
                                         bool fuzzy = false) {
        VORN_MAIN_THREAD_ONLY("CsdkUiComponentBase::GetChildComponent");
        return CsdkUiToolkit::GetChildComponent<T>(sceneObject(), root, path, fuzzy, kNotice);
    }

    std::shared_ptr<engine::SceneObject> AddTemplateAtSceneObject(engine::SceneObject* parent,
                                                                  const std::string& templatePath,
                                                                  bool worldPositionStays = false);
    void ShowCanvasGroup(engine::ui::CanvasGroup* canvasGroup);
    void HideCanvasGroup(engine::ui::CanvasGroup* canvasGroup);

protected:
    // Protected, so the class can be created only as the base of a panel.
    CsdkUiComponentBase() = default;

    // The bodies are empty, so an override loses nothing by not calling the base version.
    void Awake() override {}
    void Start() override {}
    void OnBecameInvisible() override {}
    void OnEnabled() override {}
    void Update() override {}
    void OnFixedStep() override {}
    void OnDisable() override {}
    void OnDestroy() override {}
    // final makes an override in a panel a compile error.
    void OnBecameVisible() final {}

private:
    static constexpr auto kNotice = CsdkUiToolkit::FullPathNotice::SameLine;
};

}  // namespace vorn::chat
