#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Task.h"
#include "launcher/config/UpdaterConfig.h"
#include "launcher/content/PackageInfo.h"
#include "launcher/network/NetworkChecker.h"

namespace vorn::launcher {

// Keeps the game's content packages current: one record per named package (never removed),
// each created and initialised in the asset-package system with its two base URLs; the
// update check (version, manifest, downloader, one package after the other); and the download
// of all packages of a type at once behind the network checker's gate, with overall progress
// every 100 ms and a final 1, and the native download service stopped at the end. Main
// thread; its steps share the manager's state, so a step outlives the manager safely.
class PackageManager {
public:
    using ProgressCallback = std::function<void(float progress)>;
    using NativeDownloadRetryHandler =
        std::function<void(const std::string& packageName, const std::string& fileName)>;
    using NativeDownloadStopHandler = std::function<void()>;

    explicit PackageManager(ProgressCallback progress);
    ~PackageManager();

    // Registers or refreshes one record per entry (the new type replaces the old), then
    // initialises, all at once, the records of the type not initialised yet. No list (a
    // configuration without it) fails the step.
    engine::Task<bool> InitializePackages(const std::optional<std::vector<PackageConfig>>& configs,
                                          PackageType type);
    // Bytes due for the packages of the type.
    engine::Task<int64_t> CheckUpdates(PackageType type);
    // True once every download ran to its end; false when the network check refused.
    engine::Task<bool> DownloadPackages(PackageType type, CellularConfirmationHandler handler);

    std::vector<std::shared_ptr<PackageInfo>> GetPackages(PackageType type) const;
    int64_t GetTotalSize(PackageType type) const;
    NetworkChecker& GetNetworkChecker();
    // Either may be empty, which disables it.
    void SetNativeDownloadHandlers(NativeDownloadRetryHandler retry,
                                   NativeDownloadStopHandler stop);
    void SetDownloadErrorCallback(PackageInfo::ErrorCallback callback);

private:
    struct State;
    static engine::Coroutine InitializeSteps(std::shared_ptr<State> state,
                                             std::vector<std::shared_ptr<PackageInfo>> selected,
                                             engine::Task<bool> result);
    static engine::Coroutine CheckUpdatesSteps(std::vector<std::shared_ptr<PackageInfo>> packages,
                                               engine::Task<int64_t> result);
    static engine::Coroutine DownloadSteps(std::shared_ptr<State> state,
                                           std::vector<std::shared_ptr<PackageInfo>> packages,
                                           CellularConfirmationHandler handler,
                                           engine::Task<bool> result);
    static engine::Coroutine ProgressSteps(std::shared_ptr<State> state,
                                           std::vector<std::shared_ptr<PackageInfo>> packages,
                                           std::vector<engine::Task<bool>> downloads);
    static void OnDownloadErrorCallback(const std::shared_ptr<State>& state,
                                        const engine::assets::DownloadErrorData& error);

    std::shared_ptr<State> state_;
};

}  // namespace vorn::launcher
