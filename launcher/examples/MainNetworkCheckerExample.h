#pragma once

#include <cstdint>

#include "engine/core/Task.h"
#include "launcher/network/NetworkChecker.h"

namespace vorn::launcher {

// The same wiring from plain code: a checker of its own, and a cellular confirmation that
// only logs, waits a second and declines. Main thread.
class MainNetworkCheckerExample {
public:
    engine::Task<bool> CheckCanDownloadAsync(int64_t downloadSize);
    static engine::Task<bool> ShowMainCellularConfirmationDialog(int64_t downloadSize);
    NetworkChecker& networkChecker() { return checker_; }

private:
    NetworkChecker checker_;
};

}  // namespace vorn::launcher
