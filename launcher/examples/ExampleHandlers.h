#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Task.h"
#include "launcher/network/NetworkType.h"

namespace vorn::launcher {

// The log-only handlers the updater examples share: the network events' lines, and a
// cellular confirmation that shows no dialog, only logs the size and answers after a second.
struct ExampleHandlers {
    // "网络类型变化: {previous} -> {current}"
    static void LogNetworkTypeChanged(NetworkType previousType, NetworkType currentType);
    // "网络状态变化: 已连接" or "网络状态变化: 已断开"
    static void LogNetworkStatusChanged(bool isConnected);
    // Logs "<tag> 检测到流量网络，下载大小: {MB} MB，是否继续？" (whole megabytes), waits 1000 ms
    // on the frame clock and answers `answer`. The wait belongs to `owner` (null: to nobody);
    // an owner destroyed meanwhile ends it as a failed step.
    static engine::Task<bool> LoggedCellularConfirmation(engine::Component* owner,
                                                         const std::string& tag,
                                                         int64_t downloadSize, bool answer);
};

}  // namespace vorn::launcher
