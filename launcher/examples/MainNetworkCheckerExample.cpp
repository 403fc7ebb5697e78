#include "launcher/examples/MainNetworkCheckerExample.h"

#include "launcher/examples/ExampleHandlers.h"

namespace vorn::launcher {

engine::Task<bool> MainNetworkCheckerExample::CheckCanDownloadAsync(int64_t downloadSize) {
    return checker_.CanDownloadAsync(downloadSize, &ShowMainCellularConfirmationDialog);
}

engine::Task<bool> MainNetworkCheckerExample::ShowMainCellularConfirmationDialog(
    int64_t downloadSize) {
    return ExampleHandlers::LoggedCellularConfirmation(nullptr, "[Main]", downloadSize, false);
}

}  // namespace vorn::launcher
