#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/assets/AssetHandle.h"
#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Task.h"
#include "launcher/boot/PermissionStatus.h"
#include "launcher/config/UpdaterConfig.h"
#include "launcher/content/PackageManager.h"
#include "platform/telemetry/VornQDZJson.h"

namespace vorn::launcher {

class UILaunchLoading;
class UILaunchMessageBox;
class UILogo;

// The boot scene's one component: it starts the client and keeps its content current, then
// loads the game's code and opens the login scene. On its first frame it brings up crash
// reporting and the platform SDK, sets up the asset-package system with the launcher's own
// built-in package, the launch texts and the ship table, shows the logo and classifies the
// device, then starts an update run: configuration, version gate, notification permission,
// packages, update check, download (with a loading screen, the ship showcase for a large one
// and a cellular confirmation), entering the game. Every step reports a telemetry event
// "update" with its "sub_event". Main thread: the steps are coroutines of this component.
class Launcher : public engine::Component {
public:
    static constexpr const char* kNotificationPermission = "android.permission.POST_NOTIFICATIONS";
    static constexpr const char* kPermissionRequestedPrefix = "PermissionRequested_";
    static constexpr int64_t kShipSceneMinMb = 50;

    // -1, 0 or 1 as version1 is older, the same or newer; parts are split at "." and a
    // missing part counts as 0. A part that is not an integer throws std::invalid_argument.
    static int CompareVersions(const std::string& version1, const std::string& version2);
    // The type's name without its namespaces ("runtime_error"), for the telemetry's
    // "error_type".
    static std::string ErrorTypeName(const std::exception_ptr& error);

    bool isUpdating() const { return _isUpdating; }
    PackageManager* packageManager() const { return _packageManager.get(); }

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::Coroutine StartUp();
    engine::Coroutine Init();
    // Starts a run unless one is under way: a box's OK during a run leaves that run to end.
    void StartRun();
    engine::Coroutine Run();
    engine::Coroutine CheckAppVersion(std::optional<UpdaterConfig> config);
    void OpenAppPage(const std::string& url);
    void OpenAndroidStore();
    PermissionStatus GetPermissionStatus(const std::string& permission) const;
    engine::Coroutine RequestNotificationPermissionSmart();
    engine::Coroutine RequestNotificationPermissionFirstTime(std::string permission);
    engine::Task<bool> ShowCellularConfirmationDialog(int64_t downloadSize);
    static engine::Coroutine CellularConfirmationSteps(std::weak_ptr<Launcher> self,
                                                       int64_t downloadSize,
                                                       engine::Task<bool> result);
    std::shared_ptr<UILogo> ShowLogo();
    std::shared_ptr<UILaunchLoading> ShowLoading();
    void ShowMessageBox(const std::string& content, const std::string& okKey,
                        const std::string& cancelKey, std::function<void()> okAct,
                        std::function<void()> cancelAct);
    engine::Coroutine ShowShipScene();
    engine::Coroutine EnterLogin();
    void CheckLostNetwork();
    static std::function<void()> RetryAction(std::weak_ptr<Launcher> weak);
    static std::function<void()> AppPageAction(std::weak_ptr<Launcher> weak, std::string url);
    static CellularConfirmationHandler CellularHandler(std::weak_ptr<Launcher> weak);
    static PackageManager::ProgressCallback ProgressToLoading(std::weak_ptr<Launcher> weak);

    // Milliseconds on the engine's real-time clock since `since` (seconds).
    double MillisecondsSince(double since) const;
    double Now() const;
    static void Report(const std::string& subEvent, platform::QDZObject properties = {});

    bool _isUpdating = false;
    // Steps waiting on a box of their own (version, permission, cellular): a lost network is
    // reported then, but that box stays.
    int _boxWaits = 0;
    // The lost-network box is raised once per loss.
    bool _networkLost = false;
    std::weak_ptr<UILaunchLoading> _uiLoading;
    std::weak_ptr<UILaunchMessageBox> _messageBox;
    std::shared_ptr<PackageManager> _packageManager;
    std::weak_ptr<UILogo> _logo;
    std::shared_ptr<engine::assets::AssetHandle> _logoHandle;
    double _updateStartTime = 0;
    double _configLoadStartTime = 0;
    double _downloadStartTime = 0;
};

}  // namespace vorn::launcher
