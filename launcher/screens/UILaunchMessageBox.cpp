/*
 * Fills a box with localised texts, shows it and runs the caller's answer when a button is
 * clicked. Show stores the two callbacks and raises a counter. A click goes through OnOk or
 * OnCancel to Answer, which compares that counter before and after the callback to decide whether
 * the box closes. Awake must have wired the buttons before clicks arrive.
 */
#include "launcher/screens/UILaunchMessageBox.h"

#include "engine/core/Debug.h"
#include "engine/core/MainThreadCheck.h"
#include "engine/core/SceneObject.h"
#include "launcher/localization/LaunchLocalizationMgr.h"

namespace vorn::launcher {
namespace {

std::string Localised(const std::string& key) {
    return LaunchLocalizationMgr::Inst()->Get(key);
}

void SetText(const std::shared_ptr<engine::ui::Text>& text, const std::string& value) {
    if (engine::Alive(text)) text->SetText(value);
}

// Shows the button with its label, or hides it for an empty key.
void SetButton(const std::shared_ptr<engine::ui::Button>& button,
               const std::shared_ptr<engine::ui::Text>& label, const std::string& key) {
    if (!engine::Alive(button) || !button->sceneObject()) return;
    button->sceneObject()->SetActivated(!key.empty());
    if (!key.empty()) SetText(label, Localised(key));
}

// An exception is logged and goes no further, so Answer still reaches its check and the box can
// close. An empty callback does nothing, which leaves a plain closing button.
void Call(const UILaunchMessageBox::Action& action) {
    if (!action) return;
    try {
        action();
    } catch (...) {
        engine::Debug::LogException(std::current_exception());
    }
}

}  // namespace

void UILaunchMessageBox::Awake() {
    // The listeners hold the box weakly, so a button neither keeps it alive nor calls into it once
    // it is destroyed.
    std::weak_ptr<Component> self = weak_from_this();
    const auto on = [self](void (UILaunchMessageBox::*handler)()) {
        return [self, handler] {
            // The locked pointer keeps the object's memory valid for the whole handler, even if
            // the callback destroys the box.
            if (auto c = self.lock(); engine::Alive(c))
                (static_cast<UILaunchMessageBox&>(*c).*handler)();
        };
    };
    if (engine::Alive(okButton)) okButton->onClick().AddListener(on(&UILaunchMessageBox::OnOk));
    if (engine::Alive(cancelButton))
        cancelButton->onClick().AddListener(on(&UILaunchMessageBox::OnCancel));
}

void UILaunchMessageBox::Show(const std::string& contentKey, const std::string& okKey,
                              const std::string& cancelKey, Action okDel, Action cancelDel,
                              const std::string& titleKey) {
    VORN_MAIN_THREAD_ONLY("UILaunchMessageBox::Show");
    SetText(contentText, Localised(contentKey));
    SetText(titleText, Localised(titleKey));
    SetButton(okButton, okText, okKey);
    SetButton(cancelButton, cancelText, cancelKey);
    okCallback = std::move(okDel);
    cancelCallback = std::move(cancelDel);
    ++shows_;
    if (sceneObject()) sceneObject()->SetActivated(true);
}

void UILaunchMessageBox::Hide() {
    VORN_MAIN_THREAD_ONLY("UILaunchMessageBox::Hide");
    if (sceneObject()) sceneObject()->SetActivated(false);
}

void UILaunchMessageBox::OnOk() {
    Answer(okCallback);
}

void UILaunchMessageBox::OnCancel() {
    Answer(cancelCallback);
}

void UILaunchMessageBox::Answer(const Action& callback) {
    // A copy runs, so a callback that shows the box again (replacing the callbacks) does not
    // destroy itself while it runs; and the box it showed again stays shown.
    const Action action = callback;
    const uint64_t shown = shows_;
    Call(action);
    // If shows_ was 1 at the click and the callback calls Show, it is now 2 and the box stays.
    if (shows_ == shown) Hide();
}

void UILaunchMessageBox::OnDestroy() {
    if (_templateHandle) _templateHandle->Release();
    _templateHandle.reset();
}

}  // namespace vorn::launcher
