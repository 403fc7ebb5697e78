#include "launcher/screens/UILaunchLoading.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Camera.h"
#include "engine/core/Clone.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/MainThreadCheck.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "launcher/localization/LaunchLocalizationMgr.h"
#include "launcher/quality/CustomQualityManager.h"
#include "launcher/screens/LaunchTemplates.h"
#include "launcher/screens/UILaunchLoadingShipItem.h"
#include "launcher/util/FileSize.h"
#include "runtime/common/MathUtils.h"

namespace vorn::launcher {
namespace {

using engine::SceneObject;
using runtime::MathUtils;

std::shared_ptr<SceneObject> Live(const std::weak_ptr<SceneObject>& object) {
    auto o = object.lock();
    return o && !o->IsDestroyed() ? o : nullptr;
}

void SetActivated(const std::weak_ptr<SceneObject>& object, bool active) {
    if (auto o = Live(object)) o->SetActivated(active);
}

void SetText(const std::shared_ptr<engine::ui::Text>& text, std::string value) {
    if (engine::Alive(text)) text->SetText(std::move(value));
}

double RealTime() {
    auto* engine = engine::Engine::Current();
    return engine ? engine->realTimeSinceStart() : 0;
}

std::string Text(const std::string& key, const std::vector<runtime::FormatArg>& args = {}) {
    return LaunchLocalizationMgr::Inst()->Get(key, args);
}

const char* AnimationName(LauncherAnimEnum anim) {
    switch (anim) {
        case LauncherAnimEnum::ShowShips:
            return "switch";
        case LauncherAnimEnum::ShipsOut:
            return "out1";
        case LauncherAnimEnum::BgOut:
            return "out2";
    }
    return "";
}

}  // namespace

// --- waking and each frame ------------------------------------------------------------------

void UILaunchLoading::Awake() {
    for (SceneObject* o = sceneObject(); o && !_canvasScaler; o = o->parent())
        _canvasScaler = o->Get<engine::ui::CanvasFit>();
    AdjustMatch();
    PlayLoopWait(LoopStatus::In);
    if (engine::Alive(noVolumeTogger)) {
        std::weak_ptr<Component> self = weak_from_this();
        volumeListener_ = noVolumeTogger->onValueChanged().AddListener([self](bool isOn) {
            if (auto c = self.lock(); engine::Alive(c))
                static_cast<UILaunchLoading&>(*c).OnVolumeToggleChange(isOn);
        });
    }
    SetText(updateSizeTxt, "");
    SetText(speedTxt, "");
    SetText(lastTimeTxt, "");
    SetText(processTxt, "");
    if (engine::Alive(processImg)) processImg->SetFillAmount(0);
    SetActivated(shipItemCacheGo, false);
    SetActivated(viewShip, false);
    SetActivated(viewShipUIGo, false);
    SetActivated(loadingInfoGo, false);
}

void UILaunchLoading::AdjustMatch() {
    if (!engine::Alive(_canvasScaler) ||
        _canvasScaler->uiScaleMode() != engine::ui::CanvasFit::ScaleMode::ScaleWithScreenSize)
        return;
    const float screen =
        static_cast<float>(engine::Screen::width()) / static_cast<float>(engine::Screen::height());
    const auto reference = _canvasScaler->referenceResolution();
    _canvasScaler->SetMatchWidthOrHeight(screen >= reference.x / reference.y ? 1.0f : 0.0f);
}

void UILaunchLoading::Update() {
    int64_t current = 0, total = 0;
    for (const auto& package : _packages) {
        if (!package) continue;
        current = engine::assets::AddSizes(current, package->CurrentDownloadBytes());
        total = engine::assets::AddSizes(total, package->TotalDownloadBytes());
    }
    auto* engine = engine::Engine::Current();
    const float dt = engine ? static_cast<float>(engine->frameDelta()) : 0;
    RefreshDownload(current, total, dt);
    if (_shipViewCtrl) _shipViewCtrl->Update();
    if (_isFadeOutFirst) {
        if (!engine::Alive(audioSource)) {
            _isFadeOutFirst = false;
            return;
        }
        audioSource->SetVolume(audioSource->volume() - dt * 2);
        if (audioSource->volume() <= 0) {
            _isFadeOutFirst = false;
            if (!audioClipList.empty()) audioSource->SetClip(audioClipList.front());
            audioSource->SetVolume(1);
            audioSource->Play();
        }
    }
}

void UILaunchLoading::OnDestroy() {
    if (_templateHandle) _templateHandle->Release();
    _templateHandle.reset();
    for (auto& handle : shipModelHandleList)
        if (handle) handle->Release();
    shipModelHandleList.clear();
    if (engine::Alive(noVolumeTogger))
        noVolumeTogger->onValueChanged().RemoveListener(volumeListener_);
}

void UILaunchLoading::Dispose() {
    VORN_MAIN_THREAD_ONLY("UILaunchLoading::Dispose");
    auto* engine = engine::Engine::Current();
    if (engine && sceneObject()) engine->Destroy(sceneObject());
}

// --- download texts ---------------------------------------------------------------------------

void UILaunchLoading::StartLoading() {
    VORN_MAIN_THREAD_ONLY("UILaunchLoading::StartLoading");
    _packages.clear();
    PlayLoopWait(LoopStatus::Out);
    SetActivated(loadingInfoGo, true);
}

void UILaunchLoading::SetProgress(float progress) {
    VORN_MAIN_THREAD_ONLY("UILaunchLoading::SetProgress");
    const float fill = progress >= 0 ? std::min(progress, 1.0f) : 0;  // NaN fails both
    if (engine::Alive(processImg)) processImg->SetFillAmount(fill);
    SetText(processTxt,
            std::to_string(MathUtils::SaturatingFloorToInt32(static_cast<double>(progress) * 100)) +
                "%");
}

void UILaunchLoading::RefreshDownload(int64_t current, int64_t total, float frameSeconds) {
    VORN_MAIN_THREAD_ONLY("UILaunchLoading::RefreshDownload");
    SetText(updateSizeTxt, FileSize::Get(static_cast<float>(current)) + "/" +
                               FileSize::Get(static_cast<float>(total)));
    // Nothing to download yet reads 0%, not a division by zero.
    SetProgress(total > 0 ? static_cast<float>(current) / static_cast<float>(total) : 0);
    _updateTimer += frameSeconds;
    if (_updateTimer >= UpdateInterval) {
        _updateTimer = 0;
        UpdateSpeedAndTimeLeft(current, total);
    }
}

void UILaunchLoading::UpdateSpeedAndTimeLeft(int64_t current, int64_t total) {
    const double now = RealTime();
    if (_isFirstCalculate) {
        _lastUpdateBytes = current;
        _lastUpdateTime = static_cast<float>(now);
        _isFirstCalculate = false;
        return;
    }
    const int64_t delta = current - _lastUpdateBytes;
    const double elapsed = now - _lastUpdateTime;
    // No time passed reads as no speed, not an infinite one.
    const int64_t speed = elapsed > 0
                              ? MathUtils::SaturatingToInt64(static_cast<double>(
                                    static_cast<float>(delta) / static_cast<float>(elapsed)))
                              : 0;
    SetText(speedTxt, Text("str18101005", {FileSize::Get(static_cast<float>(speed))}));
    _lastUpdateBytes = current;
    _lastUpdateTime = static_cast<float>(now);
    if (delta < 1) {
        SetText(lastTimeTxt, "");
        return;
    }
    // More done than due reads as nothing left, not as a negative time.
    const int64_t secondsLeft = speed > 0 ? std::max<int64_t>(total - current, 0) / speed : 0;
    const int64_t hours = secondsLeft / 3600;
    const int64_t minutes = (secondsLeft % 3600) / 60;
    const int64_t secs = (secondsLeft % 3600) % 60;
    const char* key = secondsLeft > 3600 ? "str18101051"
                      : secondsLeft > 60 ? "str18101052"
                                         : "str18101053";
    SetText(lastTimeTxt, Text(key, {hours, minutes, secs}));
}

// --- animations -------------------------------------------------------------------------------

void UILaunchLoading::PlayLoopWait(LoopStatus status) {
    VORN_MAIN_THREAD_ONLY("UILaunchLoading::PlayLoopWait");
    if (!engine::Alive(LoopWaitAnim)) return;
    if (status == LoopStatus::Out) {
        LoopWaitAnim->SetTrigger("out");
    } else {
        LoopWaitAnim->SetTrigger("in");
        LoopWaitAnim->SetBool("float_Bool", true);
    }
}

engine::Task<bool> UILaunchLoading::PlayAnimation(LauncherAnimEnum anim) {
    VORN_MAIN_THREAD_ONLY("UILaunchLoading::PlayAnimation");
    auto self = std::static_pointer_cast<UILaunchLoading>(shared_from_this());
    return engine::StartTask<bool>(this, [self, anim](engine::Task<bool> done) {
        return PlayAnimationSteps(self, anim, done);
    });
}

engine::Coroutine UILaunchLoading::PlayAnimationSteps(std::shared_ptr<UILaunchLoading> self,
                                                      LauncherAnimEnum anim,
                                                      engine::Task<bool> done) {
    const std::string name = AnimationName(anim);
    const auto skip = [&](const std::string& why) {
        engine::Debug::LogError("UILaunchLoading.PlayAnimation " + name + ": " + why +
                                "; not waited for");
        done->Resolve(false);
    };
    auto animator = self->curAnim;
    if (!engine::Alive(animator)) co_return skip("no animator");
    if (!animator->IsInState(name) && !animator->LeadsTo(name, name))
        co_return skip("the trigger leads to no such state from " + animator->currentStateName());
    animator->SetTrigger(name);
    while (!animator->GetCurrentAnimatorStateInfo(0).IsName(name)) {
        co_await engine::NextFrame{};
        if (!engine::Alive(animator)) co_return skip("the animator was destroyed");
        // The trigger went another way, or can no longer get there: the state never comes.
        if (animator->GetCurrentAnimatorStateInfo(0).IsName(name)) break;
        if (!animator->IsTriggerSet(name) || !animator->LeadsTo(name, name))
            co_return skip("the state never came");
    }
    const auto clips = animator->GetCurrentAnimatorClipInfo(0);
    if (clips.empty()) co_return skip("the state has no clip");
    const int64_t ms =
        MathUtils::SaturatingToInt64(static_cast<double>(clips.front().length) * 1000);
    co_await engine::WaitRealSeconds(static_cast<double>(ms) / 1000);
    done->Resolve(true);
}

// --- ship showcase ----------------------------------------------------------------------------

void UILaunchLoading::ShowViewShip() {
    VORN_MAIN_THREAD_ONLY("UILaunchLoading::ShowViewShip");
    PlayLoopWait(LoopStatus::Out);
    CustomQualityManager::SetEnableDynamicScale(false);
    SetActivated(bgGo, false);
    SetActivated(viewShip, true);
    SetActivated(viewShipUIGo, true);
    for (auto& item : _shipItemList) SetActivated(item, false);
    auto* engine = engine::Engine::Current();
    SceneObject* point = engine ? engine->Find("ship_point") : nullptr;
    if (!point) return;
    _isFadeOutFirst = true;
    (void)PlayAnimation(LauncherAnimEnum::ShowShips);  // runs on without being awaited
    const auto children = point->children();
    std::string defaultChoice;
    for (size_t i = 0; i < children.size(); ++i) {
        SceneObject* child = children[i];
        if (child->IsDestroyed()) continue;
        const std::string id = child->name();
        if (std::none_of(_shipModelGoDic.begin(), _shipModelGoDic.end(),
                         [&](const ShipEntry& e) { return e.id == id; }))
            _shipModelGoDic.push_back({id, child->weak_from_this(), {}});
        auto item = ShipItemFromCache();
        if (item) {
            item->SetName(id);
            item->SetActivated(true);
            auto component = item->Get<UILaunchLoadingShipItem>();
            if (!component) component = item->Attach<UILaunchLoadingShipItem>();
            std::weak_ptr<Component> self = weak_from_this();
            component->SetData(
                id,
                [self](const std::string& shipId) {
                    if (auto c = self.lock(); engine::Alive(c))
                        static_cast<UILaunchLoading&>(*c).SelectShip(shipId);
                },
                std::static_pointer_cast<UILaunchLoading>(shared_from_this()));
        }
        if (i == 2) defaultChoice = id;
    }
    _curShipId.clear();
    if (!defaultChoice.empty()) SelectShip(defaultChoice);
}

std::shared_ptr<SceneObject> UILaunchLoading::ShipItemFromCache() {
    auto cache = Live(shipItemCacheGo);
    if (!cache || !engine::Alive(shipItemRoot) || !shipItemRoot->sceneObject()) return nullptr;
    for (auto& item : _shipItemList)
        if (auto o = Live(item); o && !o->activated()) return o;
    auto item = engine::Clone(*cache, shipItemRoot->sceneObject());
    _shipItemList.push_back(item);
    return item;
}

void UILaunchLoading::SelectShip(const std::string& shipTrueId) {
    VORN_MAIN_THREAD_ONLY("UILaunchLoading::SelectShip");
    if (!_curShipId.empty() && _curShipId == shipTrueId) return;
    _curShipId = shipTrueId;
    for (auto& entry : _shipModelGoDic)
        if (entry.id == shipTrueId && !Live(entry.model)) entry.model = LoadShip(entry);
    for (auto& entry : _shipModelGoDic) {
        auto model = Live(entry.model);
        if (!model) continue;  // no model: nothing to show or hand on
        model->SetActivated(entry.id == shipTrueId);
        if (entry.id == shipTrueId) SetShip(shipTrueId, model);
    }
    for (auto& item : _shipItemList) {
        auto o = Live(item);
        if (!o) continue;
        if (auto component = o->Get<UILaunchLoadingShipItem>())
            component->SetSelect(o->name() == shipTrueId);
    }
}

std::shared_ptr<SceneObject> UILaunchLoading::LoadShip(const ShipEntry& entry) {
    auto loaded = LaunchTemplates::Load(LaunchTemplates::ShipPath(entry.id));
    if (loaded.handle) shipModelHandleList.push_back(loaded.handle);
    auto model = loaded.object;
    if (!model) {
        engine::Debug::LogError("UILaunchLoading: ship " + entry.id + " has no template");
        return nullptr;
    }
    model->SetName(entry.id + "Go");
    model->SetParent(Live(entry.point).get());
    auto transform = engine::Transform::Of(*model);
    transform->SetLocalPosition({});
    transform->SetLocalRotation(engine::Quaternion::Identity());
    transform->SetLocalScale({1, 1, 1});
    return model;
}

void UILaunchLoading::SetShip(const std::string& shipId,
                              const std::shared_ptr<SceneObject>& model) {
    if (!model) return;
    if (!_shipViewCtrl)
        _shipViewCtrl = std::make_unique<LaunchShipViewCtrl>(engine::Camera::main());
    _shipViewCtrl->Init(engine::Transform::Of(*model), shipId, true);
    _shipInited = true;
}

std::shared_ptr<SceneObject> UILaunchLoading::ShipModel(const std::string& shipId) const {
    VORN_MAIN_THREAD_ONLY("UILaunchLoading::ShipModel");
    for (const auto& entry : _shipModelGoDic)
        if (entry.id == shipId) return Live(entry.model);
    return nullptr;
}

void UILaunchLoading::OnVolumeToggleChange(bool isOn) {
    if (!engine::Alive(audioSource)) return;
    if (isOn)
        audioSource->Play();
    else
        audioSource->Pause();
    SetActivated(offSoundGo, !isOn);
}

// --- pictures and texts by number -------------------------------------------------------------

std::shared_ptr<engine::ui::Sprite> UILaunchLoading::GetQualityImg(int quality) const {
    VORN_MAIN_THREAD_ONLY("UILaunchLoading::GetQualityImg");
    return engine::Alive(qualityImgList) ? qualityImgList->At(quality - 1) : nullptr;
}

std::shared_ptr<engine::ui::Sprite> UILaunchLoading::GetTypeImg(int type) const {
    VORN_MAIN_THREAD_ONLY("UILaunchLoading::GetTypeImg");
    return engine::Alive(typeImgList) ? typeImgList->At(type - 11) : nullptr;
}

std::shared_ptr<engine::ui::Sprite> UILaunchLoading::GetCampImg(int camp) const {
    VORN_MAIN_THREAD_ONLY("UILaunchLoading::GetCampImg");
    return engine::Alive(campImgList) ? campImgList->At(camp - 11) : nullptr;
}

std::string UILaunchLoading::GetCampTxt(int country) const {
    VORN_MAIN_THREAD_ONLY("UILaunchLoading::GetCampTxt");
    auto it = _campNameKeyDic.find(country);
    return it == _campNameKeyDic.end() ? std::string() : it->second;
}

}  // namespace vorn::launcher
