#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Task.h"
#include "launcher/content/PackageManager.h"

namespace vorn::launcher {

// Shows how a scene keeps packages current with the package manager: initialise, check,
// download behind the cellular gate, and log every step; its monitor logs network events.
// Destroying it stops the monitor and waits for its thread. Nothing in the client uses it.
class PackageManagerExample : public engine::Component {
public:
    static constexpr int kMonitorIntervalMs = 5000;

    // Base URLs of the example packages, without a trailing "/"; each package's files lie in
    // a folder of its name below them. Placeholders on example hosts until a scene sets them.
    std::string defaultBaseUrl = "https://content.example.com/packages";
    std::string fallbackBaseUrl = "https://content-backup.example.com/packages";

    // The Normal package "LauncherPackage"; goes ahead over a cellular network.
    engine::Task<bool> InitializeAndDownloadLauncherPackages();
    // The Normal packages "MainPackage" and "AssetsPackage"; declines over a cellular network.
    engine::Task<bool> InitializeAndDownloadMainPackages();
    void StartNetworkMonitoring();

    engine::Task<bool> ShowLauncherCellularConfirmationDialog(int64_t downloadSize);
    engine::Task<bool> ShowMainCellularConfirmationDialog(int64_t downloadSize);
    // Null once destroyed.
    PackageManager* packageManager() const { return manager_.get(); }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    struct Texts {
        const char* upToDate;
        const char* needsUpdate;  // before " {MB} MB"
        const char* succeeded;
        const char* failed;
    };
    engine::Task<bool> InitializeAndDownload(std::vector<std::string> names, Texts texts,
                                             CellularConfirmationHandler confirm);
    static engine::Coroutine UpdateSteps(std::shared_ptr<PackageManager> manager,
                                         std::vector<PackageConfig> configs, Texts texts,
                                         CellularConfirmationHandler confirm,
                                         engine::Task<bool> result);
    CellularConfirmationHandler Guarded(
        engine::Task<bool> (PackageManagerExample::*dialog)(int64_t));

    // Shared with the running steps, which may outlive the component by a frame.
    std::shared_ptr<PackageManager> manager_;
    std::function<void()> stopMonitoring_;
    int typeHandler_ = 0;
    int statusHandler_ = 0;
};

}  // namespace vorn::launcher
