/*
 * Runs package updates through one shared manager. Both public download methods only choose names,
 * log texts and a dialog; InitializeAndDownload turns the names into configurations and starts
 * UpdateSteps, which initialises, checks and downloads in that order and resolves the task the
 * caller holds. Awake must have run first, since without a manager the answer is false. Network
 * monitoring is separate and starts on request.
 */
#include "launcher/examples/PackageManagerExample.h"

#include <cstdio>
#include <exception>

#include "engine/core/Debug.h"
#include "launcher/examples/ExampleHandlers.h"

namespace vorn::launcher {

void PackageManagerExample::Awake() {
    // The callback scales progress by 100, so 0.256 is logged as 25.60%.
    manager_ = std::make_shared<PackageManager>([](float progress) {
        char text[64];
        std::snprintf(text, sizeof text, "下载进度: %.2f%%", progress * 100.0);
        engine::Debug::Log(text);
    });
}

void PackageManagerExample::OnDestroy() {
    if (!manager_) return;
    // The stop function and both handler ids are set together in StartNetworkMonitoring, so an
    // empty stop function means there is nothing to unsubscribe either.
    if (stopMonitoring_) {
        std::exchange(stopMonitoring_, nullptr)();
        manager_->GetNetworkChecker().RemoveNetworkTypeChanged(typeHandler_);
        manager_->GetNetworkChecker().RemoveNetworkStatusChanged(statusHandler_);
    }
    // The last owner of the manager takes its checker down, which waits for the monitor.
    manager_.reset();
}

void PackageManagerExample::StartNetworkMonitoring() {
    if (!manager_) return;
    auto& checker = manager_->GetNetworkChecker();
    // A repeated call replaces the earlier monitor. Without this step the old handler ids would be
    // overwritten, and their handlers could no longer be removed.
    if (stopMonitoring_) {
        stopMonitoring_();
        checker.RemoveNetworkTypeChanged(typeHandler_);
        checker.RemoveNetworkStatusChanged(statusHandler_);
    }
    typeHandler_ = checker.AddNetworkTypeChanged(&ExampleHandlers::LogNetworkTypeChanged);
    statusHandler_ = checker.AddNetworkStatusChanged(&ExampleHandlers::LogNetworkStatusChanged);
    stopMonitoring_ = checker.StartNetworkMonitoring(kMonitorIntervalMs);
}

engine::Task<bool> PackageManagerExample::InitializeAndDownloadLauncherPackages() {
    return InitializeAndDownload(
        {"LauncherPackage"},
        {"Launcher资源包已是最新版本", "Launcher资源包需要更新，总大小:", "Launcher资源包下载成功",
         "Launcher资源包下载失败或被用户取消"},
        Guarded(&PackageManagerExample::ShowLauncherCellularConfirmationDialog));
}

engine::Task<bool> PackageManagerExample::InitializeAndDownloadMainPackages() {
    return InitializeAndDownload(
        {"MainPackage", "AssetsPackage"},
        {"Main资源包已是最新版本", "Main资源包需要更新，总大小:", "Main资源包下载成功",
         "Main资源包下载失败或被用户取消"},
        Guarded(&PackageManagerExample::ShowMainCellularConfirmationDialog));
}

engine::Task<bool> PackageManagerExample::ShowLauncherCellularConfirmationDialog(
    int64_t downloadSize) {
    return ExampleHandlers::LoggedCellularConfirmation(this, "[Launcher]", downloadSize, true);
}

engine::Task<bool> PackageManagerExample::ShowMainCellularConfirmationDialog(int64_t downloadSize) {
    return ExampleHandlers::LoggedCellularConfirmation(this, "[Main]", downloadSize, false);
}

CellularConfirmationHandler PackageManagerExample::Guarded(
    engine::Task<bool> (PackageManagerExample::*dialog)(int64_t)) {
    // The gate may ask after this component is gone: then the answer is no.
    std::weak_ptr<Component> self = weak_from_this();
    // The member pointer lets both dialogs share one guard. The weak pointer has to be tested
    // before this is used, because the returned handler can outlive the component.
    return [this, self, dialog](int64_t size) {
        if (self.expired()) return engine::CompletedTask(false);
        return (this->*dialog)(size);
    };
}

engine::Task<bool> PackageManagerExample::InitializeAndDownload(
    std::vector<std::string> names, Texts texts, CellularConfirmationHandler confirm) {
    if (!manager_) return engine::CompletedTask(false);
    std::vector<PackageConfig> configs;
    // For "MainPackage" the two addresses become defaultBaseUrl + "/MainPackage" and
    // fallbackBaseUrl + "/MainPackage". They are built at each call, so a base URL changed later
    // affects the next run only.
    for (const auto& name : names)
        configs.push_back({name, defaultBaseUrl + "/" + name, fallbackBaseUrl + "/" + name});
    // The lambda borrows these parameters by reference and is meant for use within this call.
    // UpdateSteps takes its arguments by value, so the coroutine keeps its own across each
    // co_await; the pointers in texts stay valid because they point to string literals.
    return engine::StartTask<bool>(this, [&](engine::Task<bool> result) {
        return UpdateSteps(manager_, std::move(configs), texts, std::move(confirm), result);
    });
}

// True once the packages are current. A failure is logged here, at the component's border.
engine::Coroutine PackageManagerExample::UpdateSteps(std::shared_ptr<PackageManager> manager,
                                                     std::vector<PackageConfig> configs,
                                                     Texts texts,
                                                     CellularConfirmationHandler confirm,
                                                     engine::Task<bool> result) {
    // Each way out of the steps below resolves result, so a caller awaiting it gets an answer; a
    // std::exception from any step becomes false.
    try {
        co_await manager->InitializePackages(configs, PackageType::Normal);
        const int64_t totalBytes = co_await manager->CheckUpdates(PackageType::Normal);
        if (totalBytes <= 0) {
            engine::Debug::Log(texts.upToDate);
            result->Resolve(true);
            co_return;
        }
        // Integer division drops the fraction: 5767168 bytes, which is 5.5 MB, is logged as 5 MB,
        // and anything below 1048576 bytes as 0 MB.
        engine::Debug::Log(std::string(texts.needsUpdate) + " " +
                           std::to_string(totalBytes / 1048576) + " MB");
        const bool ok = co_await manager->DownloadPackages(PackageType::Normal, confirm);
        engine::Debug::Log(ok ? texts.succeeded : texts.failed);
        result->Resolve(ok);
    } catch (const std::exception& e) {
        engine::Debug::LogException(e);
        result->Resolve(false);
    }
}

}  // namespace vorn::launcher
