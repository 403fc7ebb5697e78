/*
 * Shows a launch text in the text component of its own scene object. Awake looks that component up
 * before the first Set, which needs it; later calls to Set change what is shown but not the stored
 * key.
 */
#include "launcher/localization/UILaunchLocalizationText.h"

#include "engine/core/MainThreadCheck.h"
#include "engine/core/SceneObject.h"
#include "launcher/localization/LaunchLocalizationMgr.h"

namespace vorn::launcher {

void UILaunchLocalizationText::Awake() {
    if (auto* object = sceneObject()) text_ = object->Get<engine::ui::Text>();
    Set(key);
}

void UILaunchLocalizationText::Set(const std::string& k,
                                   const std::vector<runtime::FormatArg>& args) {
    VORN_MAIN_THREAD_ONLY("UILaunchLocalizationText::Set");
    if (!engine::Alive(text_)) return;
    text_->SetText(LaunchLocalizationMgr::Inst()->Get(k, args));
}

std::shared_ptr<engine::Component> UILaunchLocalizationText::CloneOnto(
    engine::SceneObject& copy) const {
    auto clone = copy.Attach<UILaunchLocalizationText>();
    // Only the key is carried over; the copy finds its own text component in Awake.
    clone->key = key;
    return clone;
}

}  // namespace vorn::launcher
