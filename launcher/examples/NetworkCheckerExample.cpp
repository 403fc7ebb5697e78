/*
 * Ties a network checker's life to the component's: Awake creates it, subscribes the log handlers
 * and then starts the monitor, while OnDestroy stops the monitor before unsubscribing. Download
 * checks in between go through the same checker and come back here for the cellular answer.
 */
#include "launcher/examples/NetworkCheckerExample.h"

#include "launcher/examples/ExampleHandlers.h"

namespace vorn::launcher {

void NetworkCheckerExample::Awake() {
    checker_ = std::make_unique<NetworkChecker>();
    typeHandler_ = checker_->AddNetworkTypeChanged(&ExampleHandlers::LogNetworkTypeChanged);
    statusHandler_ = checker_->AddNetworkStatusChanged(&ExampleHandlers::LogNetworkStatusChanged);
    stopMonitoring_ = checker_->StartNetworkMonitoring(kMonitorIntervalMs);
}

void NetworkCheckerExample::OnDestroy() {
    if (!checker_) return;
    // exchange empties the member before the stop function runs, so it cannot be called a second
    // time.
    if (stopMonitoring_) std::exchange(stopMonitoring_, nullptr)();
    checker_->RemoveNetworkTypeChanged(typeHandler_);
    checker_->RemoveNetworkStatusChanged(statusHandler_);
    // The checker waits for its monitor's thread as it goes.
    checker_.reset();
}

engine::Task<bool> NetworkCheckerExample::CheckCanDownloadAsync(int64_t downloadSize) {
    if (!checker_) return engine::CompletedTask(false);
    // The gate may ask after this component is gone: then the answer is no.
    std::weak_ptr<Component> self = weak_from_this();
    // The raw this is used only after the weak pointer was tested; a shared pointer here would
    // keep the component alive.
    return checker_->CanDownloadAsync(downloadSize, [this, self](int64_t size) {
        if (self.expired()) return engine::CompletedTask(false);
        return ShowCellularConfirmationDialog(size);
    });
}

engine::Task<bool> NetworkCheckerExample::ShowCellularConfirmationDialog(int64_t downloadSize) {
    return ExampleHandlers::LoggedCellularConfirmation(this, "[Launcher]", downloadSize, true);
}

}  // namespace vorn::launcher
