#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/AssetHandle.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Task.h"
#include "engine/core/Transform.h"
#include "engine/ui/CanvasFit.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiRect.h"
#include "launcher/content/PackageInfo.h"
#include "launcher/screens/LaunchImageResourceList.h"
#include "launcher/ship/LaunchShipViewCtrl.h"

namespace vorn::launcher {

// Transitions of the loading screen's animator.
enum class LauncherAnimEnum : int { ShowShips = 1, ShipsOut = 2, BgOut = 3 };

// The loading screen: a waiting loop, then the download view (bytes, percentage, speed and
// time left, refreshed once per second), the ship showcase for large downloads, the
// background music, and the exit animations. References are set on the template. It holds
// what it does not own (objects of its tree, the ship scene's objects) weakly: a reference
// that is gone is skipped. Main thread only.
class UILaunchLoading : public engine::Component {
public:
    enum class LoopStatus : int { In = 0, Out = 1 };
    static constexpr float UpdateInterval = 1.0f;

    // --- set on the template ------------------------------------------------------------------
    std::shared_ptr<engine::Animator> LoopWaitAnim, curAnim;
    std::shared_ptr<engine::ui::Text> updateSizeTxt, curVersionTxt, speedTxt, lastTimeTxt,
        processTxt, targetVersionTxt;
    std::shared_ptr<engine::ui::Image> processImg;
    std::weak_ptr<engine::SceneObject> bgGo, loadingInfoGo, offSoundGo, viewShip, viewShipUIGo,
        shipItemCacheGo;
    std::shared_ptr<engine::ui::UiRect> shipItemRoot;
    std::shared_ptr<engine::ui::Toggle> noVolumeTogger;
    std::shared_ptr<engine::AudioSource> audioSource;
    std::shared_ptr<LaunchImageResourceList> qualityImgList, typeImgList, campImgList;
    std::vector<std::shared_ptr<engine::AudioClip>> audioClipList;

    // --- driven by the start-up flow -----------------------------------------------------------
    // The waiting loop ends and the download information shows, for a run whose packages are
    // added next: the list starts empty (a later run reuses the screen).
    void StartLoading();
    void AddPackage(std::shared_ptr<PackageInfo> package) {
        _packages.push_back(std::move(package));
    }
    // The bar's fill (held within 0..1) and the whole percentage below progress x 100 (not
    // held, so 1.2 reads 120%); NaN reads as 0.
    void SetProgress(float progress);
    void PlayLoopWait(LoopStatus status);
    // Sets the transition's trigger, waits for its state and then for its first clip. A
    // missing animator, a trigger that cannot reach its state from the current one, a state
    // left before it is reached, or a state without clips is logged and ends the wait.
    engine::Task<bool> PlayAnimation(LauncherAnimEnum anim);
    // The ship showcase layer over the ship scene now loaded, with one list item per child of
    // its "ship_point" (the third is chosen at once).
    void ShowViewShip();
    void SelectShip(const std::string& shipTrueId);
    void SetTemplateHandle(std::shared_ptr<engine::assets::AssetHandle> handle) {
        _templateHandle = std::move(handle);
    }
    void Dispose();

    std::shared_ptr<engine::ui::Sprite> GetQualityImg(int quality) const;
    std::shared_ptr<engine::ui::Sprite> GetTypeImg(int type) const;
    std::shared_ptr<engine::ui::Sprite> GetCampImg(int camp) const;
    std::string GetCampTxt(int country) const;

    // One frame's download texts from byte counts (the frame does this with the sums over its
    // packages): sizes, progress (0% while the total is 0) and, once a second of frame time
    // has gathered, speed and time left.
    void RefreshDownload(int64_t current, int64_t total, float frameSeconds);

    // Read by tests and the start-up flow.
    const std::string& curShipId() const { return _curShipId; }
    bool shipInited() const { return _shipInited; }
    bool isFadeOutFirst() const { return _isFadeOutFirst; }
    LaunchShipViewCtrl* shipViewCtrl() const { return _shipViewCtrl.get(); }
    const std::vector<std::weak_ptr<engine::SceneObject>>& shipItemList() const {
        return _shipItemList;
    }
    // The model shown for a ship, or null.
    std::shared_ptr<engine::SceneObject> ShipModel(const std::string& shipId) const;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    struct ShipEntry {
        std::string id;
        std::weak_ptr<engine::SceneObject> point;
        std::weak_ptr<engine::SceneObject> model;
    };

    void AdjustMatch();
    void OnVolumeToggleChange(bool isOn);
    void UpdateSpeedAndTimeLeft(int64_t current, int64_t total);
    std::shared_ptr<engine::SceneObject> ShipItemFromCache();
    std::shared_ptr<engine::SceneObject> LoadShip(const ShipEntry& entry);
    void SetShip(const std::string& shipId, const std::shared_ptr<engine::SceneObject>& model);
    static engine::Coroutine PlayAnimationSteps(std::shared_ptr<UILaunchLoading> self,
                                                LauncherAnimEnum anim, engine::Task<bool> done);

    std::vector<std::shared_ptr<PackageInfo>> _packages;
    float _updateTimer = 0;
    int64_t _lastUpdateBytes = 0;
    float _lastUpdateTime = 0;
    bool _isFirstCalculate = true;
    bool _isFadeOutFirst = false;
    bool _shipInited = false;
    std::string _curShipId;
    std::vector<std::weak_ptr<engine::SceneObject>> _shipItemList;
    std::vector<ShipEntry> _shipModelGoDic;  // insertion order
    std::unique_ptr<LaunchShipViewCtrl> _shipViewCtrl;
    std::vector<std::shared_ptr<engine::assets::AssetHandle>> shipModelHandleList;
    std::shared_ptr<engine::assets::AssetHandle> _templateHandle;
    const std::map<int, std::string> _campNameKeyDic = {{0, "str18100401"},
                                                        {11, "str18100201"},
                                                        {12, "str18100202"},
                                                        {13, "str18100203"},
                                                        {14, "str18100204"}};
    std::shared_ptr<engine::ui::CanvasFit> _canvasScaler;
    int volumeListener_ = 0;
};

}  // namespace vorn::launcher
