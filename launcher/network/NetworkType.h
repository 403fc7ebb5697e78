#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/Application.h"
#include "engine/core/Task.h"

namespace vorn::launcher {

enum class NetworkType : int32_t { None = 0, WiFi = 1, Cellular = 2, Unknown = 3 };

const char* NetworkTypeName(NetworkType type);
// Not reachable: None; the carrier's data network: Cellular; a local network: WiFi; any
// other value: Unknown.
NetworkType NetworkTypeOf(engine::NetworkReachability reachability);

struct NetworkCheckResult {
    bool IsConnected = false;
    ::vorn::launcher::NetworkType NetworkType = ::vorn::launcher::NetworkType::Unknown;
    // The measured speed is above 102400 bytes per second.
    bool IsFastNetwork = false;
    // Bytes per second; 0 when not connected or when the test failed.
    int64_t DownloadSpeed = 0;
};

// Asked before a download over a cellular network, with the estimated size in bytes;
// answers true to go ahead.
using CellularConfirmationHandler = std::function<engine::Task<bool>(int64_t downloadSize)>;

}  // namespace vorn::launcher
