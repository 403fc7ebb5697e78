#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/assets/AssetHandle.h"
#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace vorn::launcher {

// The launcher's one message box: a title, a text and up to two buttons, each text a launch
// text key (a text that is no key shows as it is). Main thread only.
class UILaunchMessageBox : public engine::Component {
public:
    using Action = std::function<void()>;

    // Set on the template.
    std::shared_ptr<engine::ui::Text> titleText, contentText, okText, cancelText;
    std::shared_ptr<engine::ui::Button> okButton, cancelButton;

    // Fills the box and shows it; an empty button key hides that button. Replaces the texts
    // and the callbacks of an earlier Show. A button runs its callback, then hides the box
    // unless the callback showed it again.
    void Show(const std::string& contentKey, const std::string& okKey, const std::string& cancelKey,
              Action okDel, Action cancelDel, const std::string& titleKey);
    void Hide();
    void SetTemplateHandle(std::shared_ptr<engine::assets::AssetHandle> handle) {
        _templateHandle = std::move(handle);
    }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void OnOk();
    void OnCancel();
    void Answer(const Action& callback);

    Action okCallback, cancelCallback;
    uint64_t shows_ = 0;
    std::shared_ptr<engine::assets::AssetHandle> _templateHandle;
};

}  // namespace vorn::launcher
