/*
 * Passes the checker a static function as its cellular confirmation, so the callback holds no
 * pointer to this object. The confirmation's wait has no owner, so no component's destruction ends
 * it, and its answer is fixed to false.
 */
#include "launcher/examples/MainNetworkCheckerExample.h"

#include "engine/core/MainThreadCheck.h"
#include "launcher/examples/ExampleHandlers.h"

namespace vorn::launcher {

engine::Task<bool> MainNetworkCheckerExample::CheckCanDownloadAsync(int64_t downloadSize) {
    VORN_MAIN_THREAD_ONLY("MainNetworkCheckerExample::CheckCanDownloadAsync");
    return checker_.CanDownloadAsync(downloadSize, &ShowMainCellularConfirmationDialog);
}

engine::Task<bool> MainNetworkCheckerExample::ShowMainCellularConfirmationDialog(
    int64_t downloadSize) {
    VORN_MAIN_THREAD_ONLY("MainNetworkCheckerExample::ShowMainCellularConfirmationDialog");
    return ExampleHandlers::LoggedCellularConfirmation(nullptr, "[Main]", downloadSize, false);
}

}  // namespace vorn::launcher
