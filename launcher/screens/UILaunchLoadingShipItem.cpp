#include "launcher/screens/UILaunchLoadingShipItem.h"

#include "engine/core/Debug.h"
#include "engine/core/MainThreadCheck.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/LayoutRefresh.h"
#include "engine/ui/UiRect.h"
#include "launcher/screens/UILaunchLoading.h"
#include "launcher/ship/ShipDataTable.h"

namespace vorn::launcher {
namespace {

using engine::SceneObject;

std::weak_ptr<SceneObject> Weak(SceneObject* object) {
    return object ? object->weak_from_this() : std::weak_ptr<SceneObject>{};
}

template <class T>
std::shared_ptr<T> ComponentAt(SceneObject* root, const char* path) {
    SceneObject* node = root ? root->FindChild(path) : nullptr;
    return node ? node->Get<T>() : nullptr;
}

void Rebuild(const std::weak_ptr<SceneObject>& object) {
    auto o = object.lock();
    if (!o || o->IsDestroyed()) return;
    if (auto rect = o->Get<engine::ui::UiRect>())
        engine::ui::LayoutRefresh::RefreshLayoutNow(*rect);
}

void SetSprite(const std::shared_ptr<engine::ui::Image>& image,
               std::shared_ptr<engine::ui::Sprite> sprite) {
    if (engine::Alive(image)) image->SetSprite(std::move(sprite));
}

void SetKey(const std::shared_ptr<UILaunchLocalizationText>& text, const std::string& key) {
    if (engine::Alive(text)) text->Set(key);
}

}  // namespace

UILaunchLoadingShipItem::Look UILaunchLoadingShipItem::Find(SceneObject* root) {
    Look look;
    look.root = Weak(root);
    if (!root) return look;
    look.info = Weak(root->FindChild("info"));
    look.camp = Weak(root->FindChild("camp"));
    look.nameTxt = ComponentAt<UILaunchLocalizationText>(root, "info/name");
    look.qualityImg = ComponentAt<engine::ui::Image>(root, "info/quality");
    look.typeImg = ComponentAt<engine::ui::Image>(root, "info/type");
    look.campTxt = ComponentAt<UILaunchLocalizationText>(root, "camp/campText");
    look.campImg = ComponentAt<engine::ui::Image>(root, "camp/campIcon");
    return look;
}

void UILaunchLoadingShipItem::Awake() {
    SceneObject* object = sceneObject();
    btn = object->Get<engine::ui::Button>();
    if (btn) {
        btn->onClick().RemoveAllListeners();
        std::weak_ptr<Component> self = weak_from_this();
        clickListener_ = btn->onClick().AddListener([self] {
            if (auto c = self.lock(); engine::Alive(c))
                static_cast<UILaunchLoadingShipItem&>(*c).OnClick();
        });
    }
    select_ = Find(object->FindChild("select"));
    unSelect_ = Find(object->FindChild("unSelect"));
}

void UILaunchLoadingShipItem::SetData(const std::string& shipId, ClickCallback clickCallBack,
                                      const std::shared_ptr<UILaunchLoading>& parent) {
    VORN_MAIN_THREAD_ONLY("UILaunchLoadingShipItem::SetData");
    shipId_ = shipId;
    // A reused item keeps no callback of the ship it showed before.
    clickDel = nullptr;
    const LaunchShipData* ship = ShipDataTable::GetShipDataById(shipId);
    if (!ship) {
        engine::Debug::Log("船只数据未找到，shipId = " + shipId);
        return;
    }
    clickDel = std::move(clickCallBack);
    for (Look* look : {&select_, &unSelect_}) {
        SetKey(look->nameTxt, ship->nameKey);
        if (parent) {
            SetSprite(look->qualityImg, parent->GetQualityImg(ship->quality));
            SetSprite(look->typeImg, parent->GetTypeImg(ship->type));
            SetKey(look->campTxt, parent->GetCampTxt(ship->country));
            SetSprite(look->campImg, parent->GetCampImg(ship->country));
        }
    }
    for (Look* look : {&select_, &unSelect_}) {
        Rebuild(look->info);
        Rebuild(look->camp);
    }
}

void UILaunchLoadingShipItem::SetSelect(bool select) {
    VORN_MAIN_THREAD_ONLY("UILaunchLoadingShipItem::SetSelect");
    if (auto o = select_.root.lock(); o && !o->IsDestroyed()) o->SetActivated(select);
    if (auto o = unSelect_.root.lock(); o && !o->IsDestroyed()) o->SetActivated(!select);
}

void UILaunchLoadingShipItem::OnClick() {
    VORN_MAIN_THREAD_ONLY("UILaunchLoadingShipItem::OnClick");
    if (clickDel) clickDel(shipId_);
}

std::shared_ptr<engine::Component> UILaunchLoadingShipItem::CloneOnto(SceneObject& copy) const {
    // The copy finds its own parts and button when it wakes; data comes with SetData.
    return copy.Attach<UILaunchLoadingShipItem>();
}

}  // namespace vorn::launcher
