#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Task.h"
#include "launcher/network/NetworkChecker.h"

namespace vorn::launcher {

// Shows how a scene wires the network checker: on wake it makes one, logs its events and
// monitors every 5 s; on destroy it stops the monitor, waits for its thread and unsubscribes.
// Its cellular confirmation only logs, waits a second and goes ahead.
class NetworkCheckerExample : public engine::Component {
public:
    static constexpr int kMonitorIntervalMs = 5000;

    engine::Task<bool> CheckCanDownloadAsync(int64_t downloadSize);
    engine::Task<bool> ShowCellularConfirmationDialog(int64_t downloadSize);
    // Null once destroyed.
    NetworkChecker* networkChecker() const { return checker_.get(); }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    std::unique_ptr<NetworkChecker> checker_;
    std::function<void()> stopMonitoring_;
    int typeHandler_ = 0;
    int statusHandler_ = 0;
};

}  // namespace vorn::launcher
