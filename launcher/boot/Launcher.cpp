/*
 * Drives the client from its first frame to the login scene through a chain of coroutines. Start
 * runs StartUp, which prepares the services and the built-in package, shows the logo and calls
 * StartRun; Run then goes through configuration, version gate, packages, download and EnterLogin
 * in that order. _isUpdating lets one run exist at a time, and both of Run's failure exits offer a
 * box whose OK calls StartRun again. Callbacks handed to boxes and the package manager hold the
 * launcher weakly, so they do nothing or answer no once it is gone. Update watches the network
 * alongside, using _isUpdating and _boxWaits to decide whether to raise its own box.
 */
#include "launcher/boot/Launcher.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <typeinfo>

#include "engine/assets/AssetPackages.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/Permission.h"
#include "engine/core/PlayerPreferences.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/java/JavaBridge.h"
#include "launcher/Define.h"
#include "launcher/boot/CodePackageLoader.h"
#include "launcher/boot/ReturnToLoginPrompt.h"
#include "launcher/config/ConfigLoader.h"
#include "launcher/config/UpdaterDefine.h"
#include "launcher/content/ExternPackageFlag.h"
#include "launcher/download/AndroidNativeDownloader.h"
#include "launcher/localization/LaunchLocalizationMgr.h"
#include "launcher/quality/QualityStartup.h"
#include "launcher/screens/LaunchTemplates.h"
#include "launcher/screens/UILaunchLoading.h"
#include "launcher/screens/UILaunchMessageBox.h"
#include "launcher/screens/UILogo.h"
#include "launcher/ship/ShipDataTable.h"
#include "launcher/util/FileSize.h"
#include "platform/adapter/Adapter.h"
#include "platform/adapter/SDKInit.h"
#include "platform/crash/BuglyInit.h"
#include "runtime/common/VornCommon.h"
#include "runtime/platform/VornPlatformOSUtil.h"

namespace vorn::launcher {

using engine::Coroutine;
using engine::Debug;
using engine::Task;
using platform::QDZObject;

namespace {

// The "$" is Java's binary name form for a nested class: VERSION inside android.os.Build.
constexpr const char* kBuildVersionClass = "android.os.Build$VERSION";
constexpr const char* kShipScenePath = "Assets/Launcher/LauncherShip.scene";
constexpr const char* kLoginScenePath = "Assets/Login/Login.scene";
// Divides byte counts into the whole "mb" figures used below, rounding down: 52,428,800 bytes give
// 50, one byte less gives 49, and 500,000 bytes give 0.
constexpr int64_t kMiB = 1048576;

std::string Text(const std::string& key, const std::vector<runtime::FormatArg>& args = {}) {
    return LaunchLocalizationMgr::Inst()->Get(key, args);
}

std::string MessageOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown failure";
    }
}

// The Android API level, from the Java side; 0 off Android.
int ApiLevel() {
    // Answering 0 here keeps the Java bridge untouched on other platforms and makes a
    // minimum-level test such as ">= 33" fail there.
    if (engine::Application::platform() != engine::PlatformKind::Android) return 0;
    return engine::java::JavaClassRef(kBuildVersionClass).GetStatic<int32_t>("SDK_INT");
}

// A step waits on a box of its own while this lives.
struct BoxWait {
    // Weak, because the count is a member of the launcher while this object lives in a coroutine
    // frame that may be torn down later. The destructor writes through the pointer only while the
    // launcher still exists.
    std::weak_ptr<Launcher> launcher;
    int* count;
    BoxWait(const std::shared_ptr<Launcher>& l, int& n) : launcher(l), count(&n) { ++n; }
    ~BoxWait() {
        if (!launcher.expired()) --*count;
    }
};

// Gives callers a typed pointer from which to make weak references. The launcher must already be
// owned by a shared_ptr when this is called.
std::shared_ptr<Launcher> SelfOf(Launcher* launcher) {
    return std::static_pointer_cast<Launcher>(launcher->shared_from_this());
}

// Callbacks are made here, outside the coroutines: GCC 12 destroys a closure with captures
// that a coroutine body makes as a temporary twice.
std::function<void()> SetTrue(std::shared_ptr<bool> flag) {
    // The flag is shared rather than referenced, so a button pressed after the waiting coroutine
    // has ended still writes to live memory.
    return [flag] { *flag = true; };
}

}  // namespace

// --- small pieces ----------------------------------------------------------------------------

int Launcher::CompareVersions(const std::string& version1, const std::string& version2) {
    // Splits at each dot and keeps empty parts as parts. For the last one find returns npos, and
    // the huge count that results is clipped by substr to the end of the string.
    auto parts = [](const std::string& version) {
        std::vector<int32_t> out;
        size_t start = 0;
        for (;;) {
            const size_t dot = version.find('.', start);
            const std::string part = version.substr(start, dot - start);
            auto number = runtime::VornCommon::ParseInt32(part);
            if (!number)
                throw std::invalid_argument("version part \"" + part + "\" of \"" + version +
                                            "\" is not an integer");
            out.push_back(*number);
            if (dot == std::string::npos) return out;
            start = dot + 1;
        }
    };
    const auto a = parts(version1), b = parts(version2);
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        // Numbers are compared, not text, and the first difference decides: "1.10.0" against "1.9"
        // is equal at 1, then 10 > 9 gives 1. "1.2" against "1.2.0" pads the shorter with 0 and
        // gives 0.
        const int32_t x = i < a.size() ? a[i] : 0, y = i < b.size() ? b[i] : 0;
        if (x < y) return -1;
        if (x > y) return 1;
    }
    return 0;
}

// Rethrows the stored exception to reach its dynamic type, demangles the name and strips its
// qualifiers. For a std::runtime_error the demangled "std::runtime_error" is cut after position 5,
// leaving "runtime_error".
std::string Launcher::ErrorTypeName(const std::exception_ptr& error) {
    std::string name = "Exception";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        name = typeid(e).name();
    } catch (...) {
        // Things thrown that are not std::exception have no base to ask, so the C++ runtime is
        // asked for the type. That works only inside the handler, while the exception is current.
        if (auto* type = abi::__cxa_current_exception_type()) name = type->name();
    }
    int status = 0;
    char* demangled = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
    if (status == 0 && demangled) name = demangled;
    // __cxa_demangle allocates its answer with malloc, so it is freed here, after the copy into
    // name. On failure the pointer is null, which free accepts, and the raw name stays.
    std::free(demangled);
    // The last name outside any template arguments.
    int depth = 0;
    size_t cut = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        // Counting angle brackets keeps a "::" inside template arguments from moving the cut:
        // "a::Box<b::C>" becomes "Box<b::C>", not "C>".
        if (name[i] == '<') ++depth;
        if (name[i] == '>') --depth;
        if (depth == 0 && name.compare(i, 2, "::") == 0) cut = i + 2;
    }
    return name.substr(cut);
}

double Launcher::Now() const {
    // Seconds on the engine's real-time clock; the start times kept by a run are readings of it,
    // so they can be subtracted from one another.
    return engine::Engine::Current()->realTimeSinceStart();
}

double Launcher::MillisecondsSince(double since) const {
    return (Now() - since) * 1000.0;
}

void Launcher::Report(const std::string& subEvent, QDZObject properties) {
    // Static and free of launcher state, so the cellular steps can still report after the launcher
    // has gone.
    QDZObject event{{"sub_event", subEvent}};
    for (const auto& [key, value] : properties) event.Set(key, value);
    platform::Adapter::Log("update", std::move(event));
}

std::function<void()> Launcher::RetryAction(std::weak_ptr<Launcher> weak) {
    // The lock is taken when the button is pressed, not when the box is made. A press during a run
    // is turned away by StartRun.
    return [weak] {
        if (auto self = weak.lock()) self->StartRun();
    };
}

std::function<void()> Launcher::AppPageAction(std::weak_ptr<Launcher> weak, std::string url) {
    return [weak, url] {
        // The page is opened only if the launcher still exists, but the application quits either
        // way: this action belongs to a version that may not go on.
        if (auto self = weak.lock()) self->OpenAppPage(url);
        engine::Application::Quit();
    };
}

CellularConfirmationHandler Launcher::CellularHandler(std::weak_ptr<Launcher> weak) {
    return [weak](int64_t size) {
        auto self = weak.lock();
        // The caller awaits a task in both cases, so a launcher that has gone answers with one
        // already completed as "no" rather than with an empty task.
        return self ? self->ShowCellularConfirmationDialog(size) : engine::CompletedTask(false);
    };
}

PackageManager::ProgressCallback Launcher::ProgressToLoading(std::weak_ptr<Launcher> weak) {
    // Made in Init, before a loading screen exists. The screen is looked up on each call, so
    // progress is dropped until ShowLoading has set _uiLoading and reaches the current screen from
    // then on.
    return [weak](float progress) {
        auto self = weak.lock();
        if (auto loading = self ? self->_uiLoading.lock() : nullptr) loading->SetProgress(progress);
    };
}

// --- start-up --------------------------------------------------------------------------------

void Launcher::Start() {
    StartRoutine(StartUp());
}

Coroutine Launcher::StartUp() {
    std::exception_ptr failure;
    try {
        auto* engine = engine::Engine::Current();
        engine->SetFrameRateCap(60);
        platform::BuglyInit::Init();
        platform::SDKInit::Init();
        ReturnToLoginPrompt::Install();
        engine::Screen::SetSleepTimeout(engine::Screen::NeverSleep);
        // Run later replaces the scene, with the ship showcase and with login. Without this the
        // launcher's object would go with the boot scene and its coroutines would stop halfway.
        engine->SurviveSceneLoads(sceneObject());
        // Has to finish before the logo is shown and a run starts: it creates _packageManager,
        // which Run uses without a null check, and readies the built-in package holding the launch
        // screens.
        co_await Init();
        _logo = ShowLogo();
        QualityStartup::InitQualityConfig();
        StartRun();
    } catch (...) {
        // A step that throws skips those after it, so StartRun is not reached; the failure is
        // logged and reported below.
        failure = std::current_exception();
    }
    if (failure) {
        Debug::LogException(failure);
        Report("startup_error",
               {{"error_message", MessageOf(failure)}, {"error_type", ErrorTypeName(failure)}});
    }
}

Coroutine Launcher::Init() {
    engine::assets::AssetPackages::Initialize();
    const PackageManager::ProgressCallback progress = ProgressToLoading(SelfOf(this));
    _packageManager = std::make_shared<PackageManager>(progress);
    // The built-in package goes first and alone, since the launcher's configuration files are in
    // it; the packages named by the downloaded configuration are added later, in Run.
    auto init = _packageManager->InitializePackages(
        std::vector<PackageConfig>{{Define::PackageName, "", ""}}, PackageType::Normal);
    co_await init;
    // Init answers with a result, not an exception. Throwing here turns a failure into one that
    // StartUp's catch handles like the others.
    if (auto texts = LaunchLocalizationMgr::Inst()->Init(); !texts)
        throw std::runtime_error(texts.message());
    ShipDataTable::InitShipData();
}

void Launcher::OnDestroy() {
    // Owner-less: the component is going, the unload finishes on later frames.
    engine::Engine::Current()->StartRoutine([]() -> Coroutine {
        // The lambda captures nothing, so the coroutine can outlive both the lambda object and the
        // component. The package is removed only after its unload has been awaited.
        std::string failure;
        try {
            auto package = engine::assets::AssetPackages::GetPackage(Define::PackageName);
            auto unload = package->UnloadAllAssetsAsync();
            co_await unload;
            engine::assets::AssetPackages::RemovePackage(Define::PackageName);
        } catch (const std::exception& e) {
            failure = e.what();
        }
        if (!failure.empty()) Debug::LogError("卸载 launcher 包资源时发生错误: " + failure);
    }());
}

// --- the run ---------------------------------------------------------------------------------

void Launcher::StartRun() {
    // Guards against a second run over the same package manager and loading screen, for example
    // when OK is pressed in the lost-network box while the download goes on.
    if (_isUpdating) {
        Debug::Log("[Launcher] an update run is under way; it goes on");
        return;
    }
    // Set before the coroutine is started, so that a further call to StartRun already finds it
    // set.
    _isUpdating = true;
    StartRoutine(Run());
}

Coroutine Launcher::Run() {
    // Built once up front because both ways of ending without success, a refused download and an
    // exception, offer the same box.
    const std::function<void()> retry = RetryAction(SelfOf(this));
    std::exception_ptr failure;
    try {
        _updateStartTime = Now();
        Report("start", {{"app_version", engine::Application::version()},
                         {"platform", engine::PlatformKindName(engine::Application::platform())}});
        _configLoadStartTime = Now();
        auto configTask = ConfigLoader::LoadConfig();
        const std::optional<UpdaterConfig> config = co_await configTask;
        Report("config_loaded", {{"duration_ms", MillisecondsSince(_configLoadStartTime)},
                                 {"config_valid", config.has_value()}});
        // Awaited before packages are touched, so an outdated client is held here and downloads
        // nothing. A version that cannot be parsed throws and ends the run in the catch below.
        co_await CheckAppVersion(config);
        // Android 13, API level 33, is where posting notifications became a runtime permission;
        // below that there is nothing to ask. ApiLevel gives 0 off Android, which skips this too.
        if (ApiLevel() >= 33) co_await RequestNotificationPermissionSmart();

        const double initStart = Now();
        // A missing configuration does not end the run: both lists become nullopt, are still
        // handed to the package manager, and are reported with a count of 0.
        const auto normal = config ? config->Packages : std::nullopt;
        const auto externs = config ? config->Extern : std::nullopt;
        auto initNormal = _packageManager->InitializePackages(normal, PackageType::Normal);
        co_await initNormal;
        auto initExtern = _packageManager->InitializePackages(externs, PackageType::Extern);
        co_await initExtern;
        Report("packages_init",
               {{"duration_ms", MillisecondsSince(initStart)},
                {"normal_packages_count", static_cast<int32_t>(normal ? normal->size() : 0)},
                {"extern_packages_count", static_cast<int32_t>(externs ? externs->size() : 0)}});

        const auto externPackages = _packageManager->GetPackages(PackageType::Extern);
        // Extern packages join the update when each has a valid version or the downloaded flag is
        // set; otherwise this run covers the normal ones alone. With no extern packages all_of is
        // true, so the type is All.
        const bool externReady =
            std::all_of(externPackages.begin(), externPackages.end(),
                        [](const auto& p) { return p->IsPackageVersionValid(); }) ||
            ExternPackageFlag::IsExternPackageDownloaded();
        const PackageType type = externReady ? PackageType::All : PackageType::Normal;

        const double checkStart = Now();
        auto check = _packageManager->CheckUpdates(type);
        const int64_t totalBytes = co_await check;
        const int64_t totalMb = totalBytes / kMiB;
        Report("update_check", {{"duration_ms", MillisecondsSince(checkStart)},
                                {"total_bytes", totalBytes},
                                {"total_mb", totalMb},
                                {"package_type", PackageTypeName(type)},
                                {"need_update", totalBytes > 0}});

        std::shared_ptr<UILaunchLoading> loading;
        // Decided on bytes, not on totalMb: 500,000 bytes is 0 MB and still has to be downloaded.
        // With nothing to fetch, loading stays null and the run goes straight to login.
        if (totalBytes >= 1) {
            AndroidNativeDownloader::StartDownloadService();
            loading = ShowLoading();
            if (auto logo = _logo.lock()) {
                // The loading screen is already up when the logo is awaited, so no gap shows
                // between them. The object is tested again afterwards because it may have gone
                // during the wait.
                co_await logo->Wait();
                if (logo->sceneObject()) engine::Engine::Current()->Destroy(logo->sceneObject());
            }
            _logo.reset();
            // The member is emptied before the release, so a retried run finds null here and does
            // not release the handle a second time.
            if (_logoHandle) std::exchange(_logoHandle, nullptr)->Release();
            Debug::Log("totalCountMB = " + std::to_string(totalMb));
            loading->StartLoading();
            // Uses the same type as the update check, so the screen is given the packages whose
            // bytes were counted.
            for (const auto& package : _packageManager->GetPackages(type))
                loading->AddPackage(package);
            if (totalMb >= kShipSceneMinMb) {
                Debug::Log(
                    "-----------------------------------显示展示舰艇场景-------------------------"
                    "----------");
                Report("ship_scene_show", {{"total_mb", totalMb}, {"reason", "large_download"}});
                co_await ShowShipScene();
            }
            _downloadStartTime = Now();
            Report("download_start",
                   {{"total_mb", totalMb},
                    {"packages_count",
                     static_cast<int32_t>(_packageManager->GetPackages(type).size())},
                    {"network_reachability", engine::NetworkReachabilityName(
                                                 engine::Application::internetReachability())}});
            const CellularConfirmationHandler confirm = CellularHandler(SelfOf(this));
            auto download = _packageManager->DownloadPackages(type, confirm);
            const bool ok = co_await download;
            if (!ok) {
                Report("download_cancelled", {{"reason", "user_cancelled_or_network_error"}});
                ShowMessageBox(Text("str18101015"), "str18100001", "", retry, nullptr);
                // This exit leaves by co_return and never reaches the reset at the end, so the
                // flag is cleared here; otherwise the box's retry would be turned away.
                _isUpdating = false;
                co_return;
            }
            // Puts the bar at full whatever value the last progress callback left, and the
            // second's wait below lets the player see it.
            loading->SetProgress(1);
            Report("download_complete", {{"duration_ms", MillisecondsSince(_downloadStartTime)},
                                         {"total_mb", totalMb},
                                         {"success", true}});
            co_await engine::WaitSeconds(1.0);
            AndroidNativeDownloader::StopDownloadService();
            // The same threshold that chose the ship scene chooses the way out: 49 MB plays BgOut,
            // 50 MB had the ships on show and plays ShipsOut.
            auto out = loading->PlayAnimation(
                totalMb < kShipSceneMinMb ? LauncherAnimEnum::BgOut : LauncherAnimEnum::ShipsOut);
            co_await out;
        }

        Report("enter_login", {{"total_duration_ms", MillisecondsSince(_updateStartTime)}});
        // The loading screen stays over the scene change and is destroyed only after login has
        // loaded. If this throws, the screen is left up behind the retry box.
        co_await EnterLogin();
        if (loading) {
            loading->PlayLoopWait(UILaunchLoading::LoopStatus::Out);
            if (loading->sceneObject()) engine::Engine::Current()->Destroy(loading->sceneObject());
        }
        Report("complete",
               {{"total_duration_ms", MillisecondsSince(_updateStartTime)}, {"success", true}});
        _isUpdating = false;
        // The launcher's own object goes last, since nothing in the run may need it afterwards;
        // its OnDestroy then unloads the built-in package.
        engine::Engine::Current()->Destroy(sceneObject());
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        Debug::LogException(failure);
        Report("error", {{"error_message", MessageOf(failure)},
                         {"error_type", ErrorTypeName(failure)},
                         {"duration_ms", MillisecondsSince(_updateStartTime)}});
        // The player can always start again.
        ShowMessageBox(Text("str18101015"), "str18100001", "", retry, nullptr);
    }
    // Reached after a failure as well, which is what lets the retry box start a new run.
    _isUpdating = false;
}

// --- version gate and store ------------------------------------------------------------------

Coroutine Launcher::CheckAppVersion(std::optional<UpdaterConfig> config) {
    // Without a remote version there is nothing to compare, so the gate stays open and the run
    // continues.
    if (!config || !config->App || config->App->Version.empty()) {
        Report("version_check_skipped", {{"reason", "no_config"}});
        co_return;
    }
    const std::string installed = engine::Application::version();
    const int cmp = CompareVersions(installed, config->App->Version);
    Report("version_check", {{"current_version", installed},
                             {"remote_version", config->App->Version},
                             {"need_update", cmp < 0},
                             {"compare_result", static_cast<int32_t>(cmp)}});
    // Only an older client is held: installed "1.2.0" against remote "1.10.0" gives -1 and stops
    // here, while an equal or newer one returns.
    if (cmp >= 0) co_return;
    BoxWait wait(SelfOf(this), _boxWaits);
    const std::function<void()> openAndQuit = AppPageAction(SelfOf(this), config->App->Url);
    ShowMessageBox(Text("str18101001"), "str18100001", "", openAndQuit, nullptr);
    // The button does not end this wait; it opens the store page and quits. The run is held as
    // long as the launcher's object is active, and _boxWaits stays raised so that a lost network
    // does not replace the box.
    co_await engine::WaitUntil(
        [this] { return !sceneObject() || !sceneObject()->activatedInTree(); });
}

void Launcher::OpenAppPage(const std::string& url) {
    // The text before the first colon, "https" for an https link. With no colon find gives npos
    // and the whole string is compared, which normally matches nothing and falls through to the
    // store.
    const std::string scheme = url.substr(0, url.find(':'));
    if (url.empty()) {
        OpenAndroidStore();
    } else if (scheme == "http" || scheme == "https" || scheme == "market") {
        if (!engine::Application::OpenURL(url)) OpenAndroidStore();
    } else {
        Debug::LogWarning("[Launcher] the app page " + url + " is not opened: only http, https " +
                          "and market links are");
        OpenAndroidStore();
    }
}

void Launcher::OpenAndroidStore() {
    const std::string id =
        runtime::VornPlatformOSUtil::PercentEncode(engine::Application::identifier());
    // The store app's own link is tried first; the web page serves devices where nothing opens it.
    // The identifier is encoded because it becomes a query value in both.
    if (!engine::Application::OpenURL("market://details?id=" + id))
        engine::Application::OpenURL(UpdaterDefine::StoreWebUrl() + id);
}

// --- notification permission -----------------------------------------------------------------

PermissionStatus Launcher::GetPermissionStatus(const std::string& permission) const {
    // The system's answer comes before the stored mark, so a permission granted later in the
    // system settings counts even though the mark is set. Denied therefore means asked once before
    // and not granted now.
    if (engine::Permission::HasUserAuthorizedPermission(permission))
        return PermissionStatus::Granted;
    if (engine::PlayerPreferences::GetInt(kPermissionRequestedPrefix + permission, 0) == 1)
        return PermissionStatus::Denied;
    return PermissionStatus::NotRequested;
}

Coroutine Launcher::RequestNotificationPermissionSmart() {
    const PermissionStatus status = GetPermissionStatus(kNotificationPermission);
    Report("notification_permission_check", {{"permission_status", PermissionStatusName(status)}});
    switch (status) {
        case PermissionStatus::NotRequested:
            co_await RequestNotificationPermissionFirstTime(kNotificationPermission);
            break;
        case PermissionStatus::Granted:
            Debug::Log("通知权限已授予");
            break;
        case PermissionStatus::Denied:
            Debug::Log("通知权限已被拒绝，可选择性再次请求");
            Report("notification_permission_denied", {{"action", "skip_request"}});
            break;
    }
}

Coroutine Launcher::RequestNotificationPermissionFirstTime(std::string permission) {
    BoxWait wait(SelfOf(this), _boxWaits);
    auto confirmed = std::make_shared<bool>(false);
    const std::function<void()> confirm = SetTrue(confirmed);
    ShowMessageBox(Text("str_notification_permission_content"),
                   Text("str_notification_permission_title"), "", confirm, nullptr);
    // Polls the flag that the button sets. The box is given no cancel text or action, so OK is the
    // way on. The reference points into this coroutine's frame, which lives on while it is
    // suspended.
    co_await engine::WaitUntil([&confirmed] { return *confirmed; });
    // The mark is saved before the system is asked, so an app closed during the system's dialog
    // does not ask again at the next start. The system's answer is not awaited; the run goes on at
    // once.
    engine::PlayerPreferences::SetInt(kPermissionRequestedPrefix + permission, 1);
    engine::PlayerPreferences::Save();
    engine::Permission::RequestUserPermission(permission);
    Report("notification_permission_request",
           {{"request_type", "first_time"}, {"user_action", "confirmed"}});
}

// --- cellular confirmation -------------------------------------------------------------------

Task<bool> Launcher::ShowCellularConfirmationDialog(int64_t downloadSize) {
    // Not owned by the component: it answers no once the launcher is gone or inactive.
    return engine::StartTask<bool>(
        nullptr, [weak = std::weak_ptr<Launcher>(SelfOf(this)), downloadSize](Task<bool> result) {
            // The steps take their arguments by value, so the coroutine has its own copies and
            // does not depend on this closure staying alive.
            return CellularConfirmationSteps(weak, downloadSize, result);
        });
}

Coroutine Launcher::CellularConfirmationSteps(std::weak_ptr<Launcher> weak, int64_t downloadSize,
                                              Task<bool> result) {
    Report("cellular_confirmation_show",
           {{"download_size_mb", downloadSize / kMiB},
            {"network_type",
             engine::NetworkReachabilityName(engine::Application::internetReachability())}});
    auto self = weak.lock();
    if (!self) {
        // Every way out of these steps resolves the task; whoever awaits the answer would
        // otherwise wait forever.
        result->Resolve(false);
        co_return;
    }
    const std::string content =
        Text("str18101009") + "\n" +
        Text("str18101010", {FileSize::Get(static_cast<float>(downloadSize))});
    auto confirmed = std::make_shared<bool>(false), cancelled = std::make_shared<bool>(false);
    const std::function<void()> onConfirm = SetTrue(confirmed), onCancel = SetTrue(cancelled);
    BoxWait wait(self, self->_boxWaits);
    self->ShowMessageBox(content, "str18101012", "str18101011", onConfirm, onCancel);
    // Drops the strong reference before the first suspension. Keeping it would hold the launcher
    // alive through the wait, and the expiry test in the loop could never succeed.
    self.reset();
    for (;;) {
        // Checked before the launcher's state, so an answer already given counts even if the
        // launcher has just gone. Otherwise the flags are looked at about every tenth of a second.
        if (*confirmed || *cancelled) {
            Report("cellular_confirmation_result",
                   {{"user_confirmed", *confirmed}, {"user_cancelled", *cancelled}});
            result->Resolve(*confirmed);
            co_return;
        }
        co_await engine::WaitSeconds(0.1);
        auto launcher = weak.lock();
        // A destroyed component can still be held by a shared_ptr elsewhere, so a successful lock
        // is not enough. The lock lasts for this pass only and is not carried across the next
        // wait.
        if (!launcher || launcher->IsDestroyed() || !launcher->sceneObject() ||
            !launcher->sceneObject()->activatedInTree()) {
            Report("cellular_confirmation_app_closed");
            result->Resolve(false);
            co_return;
        }
    }
}

// --- screens ---------------------------------------------------------------------------------

std::shared_ptr<UILogo> Launcher::ShowLogo() {
    auto instance = LaunchTemplates::Load(LaunchTemplates::TemplatePath("UILogo"));
    if (!instance.object) throw std::runtime_error("the logo template is missing");
    auto logo = instance.object->Get<UILogo>();
    if (!logo) throw std::runtime_error("the logo template has no UILogo");
    // Kept by the launcher, since Run releases it once the logo is down; the loading screen and
    // message box are given their handles to keep themselves.
    _logoHandle = instance.handle;
    platform::Adapter::PostSplash();
    instance.object->SetName("UILogo");
    return logo;
}

std::shared_ptr<UILaunchLoading> Launcher::ShowLoading() {
    // A retry after a failed download finds the screen of the earlier run still up and goes on
    // with it instead of stacking a second one.
    if (auto loading = _uiLoading.lock(); loading && !loading->IsDestroyed()) return loading;
    auto instance = LaunchTemplates::Load(LaunchTemplates::TemplatePath("UILaunchLoading"));
    auto loading = instance.object ? instance.object->Get<UILaunchLoading>() : nullptr;
    if (!loading) throw std::runtime_error("the loading screen template is missing");
    // The ship and login scenes both replace the current scene, and this screen has to stay
    // visible across them.
    engine::Engine::Current()->SurviveSceneLoads(instance.object.get());
    loading->SetTemplateHandle(instance.handle);
    _uiLoading = loading;
    return loading;
}

void Launcher::ShowMessageBox(const std::string& content, const std::string& okKey,
                              const std::string& cancelKey, std::function<void()> okAct,
                              std::function<void()> cancelAct) {
    auto box = _messageBox.lock();
    // One box serves all messages, so a new message takes over the one on show. It is not marked
    // to survive scene loads, so it is tested here and loaded afresh if it has gone.
    if (!box || box->IsDestroyed()) {
        auto instance = LaunchTemplates::Load(LaunchTemplates::TemplatePath("UIMessageBox"));
        box = instance.object ? instance.object->Get<UILaunchMessageBox>() : nullptr;
        if (!box) throw std::runtime_error("the message box template is missing");
        box->SetTemplateHandle(instance.handle);
        _messageBox = box;
    }
    box->Show(content, okKey, cancelKey, std::move(okAct), std::move(cancelAct), "str18100005");
}

Coroutine Launcher::ShowShipScene() {
    auto package = engine::assets::AssetPackages::GetPackage(Define::PackageName);
    auto load = package->LoadSceneAsync(kShipScenePath, engine::SceneLoadKind::Replace);
    co_await load;
    if (load->status() != engine::assets::OperationStatus::Succeeded)
        throw std::runtime_error("the ship scene did not load: " + load->error());
    // Switched only once the scene has loaded, so the view never opens onto a missing scene; a
    // failed load throws and ends the run.
    if (auto loading = _uiLoading.lock()) loading->ShowViewShip();
}

// --- lost network ----------------------------------------------------------------------------

void Launcher::Update() {
    CheckLostNetwork();
}

void Launcher::CheckLostNetwork() {
    const bool lost =
        engine::Application::internetReachability() == engine::NetworkReachability::NotReachable;
    // A regained network re-arms the notice. A loss outside a run is not recorded, so a run that
    // starts offline still reports it on its first check.
    if (!lost || !_isUpdating) {
        if (!lost) _networkLost = false;
        return;
    }
    if (_networkLost) return;  // once per loss
    _networkLost = true;
    Report("network_disconnected");
    // The loss is already marked by now, so closing that step's box does not bring up a second one
    // for the same loss.
    if (_boxWaits > 0) return;  // that step's box stays up, with its own buttons
    ShowMessageBox("str18101015", "str18100001", "", RetryAction(SelfOf(this)), nullptr);
}

// --- entering the game -----------------------------------------------------------------------

Coroutine Launcher::EnterLogin() {
    // The shared code packages come before the login code, and both before the scene, so the
    // game's code is in place when the scene is opened. An exception here ends the run through
    // Run's catch.
    co_await CodePackageLoader::LoadCodeList();
    auto login = engine::assets::AssetPackages::GetPackage(CodePackageLoader::kLoginPackageName);
    CodePackageLoader::LoadLoginCode(*login);
    auto scene = login->LoadSceneAsync(kLoginScenePath, engine::SceneLoadKind::Replace);
    co_await scene;
    if (scene->status() != engine::assets::OperationStatus::Succeeded)
        throw std::runtime_error("the login scene did not load: " + scene->error());
}

}  // namespace vorn::launcher
