#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Clone.h"
#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "launcher/localization/UILaunchLocalizationText.h"

namespace vorn::launcher {

class UILaunchLoading;

// One item of the showcase's ship list: the ship's name, quality, class and camp in a
// selected and an unselected look; a click chooses the ship. Main thread only.
class UILaunchLoadingShipItem : public engine::Component, public engine::Cloneable {
public:
    using ClickCallback = std::function<void(const std::string& shipId)>;

    // Shows the ship's record; a ship without one is logged and the item keeps no callback.
    void SetData(const std::string& shipId, ClickCallback clickCallBack,
                 const std::shared_ptr<UILaunchLoading>& parent);
    void SetSelect(bool select);
    const std::string& shipId() const { return shipId_; }
    // What a click does (also reached through the item's button).
    void OnClick();

    std::shared_ptr<Component> CloneOnto(engine::SceneObject& copy) const override;

protected:
    void Awake() override;

private:
    struct Look {
        std::weak_ptr<engine::SceneObject> root, info, camp;
        std::shared_ptr<UILaunchLocalizationText> nameTxt, campTxt;
        std::shared_ptr<engine::ui::Image> qualityImg, typeImg, campImg;
    };
    static Look Find(engine::SceneObject* root);

    std::shared_ptr<engine::ui::Button> btn;
    Look select_, unSelect_;
    std::string shipId_;
    ClickCallback clickDel;
    int clickListener_ = 0;
};

}  // namespace vorn::launcher
