#pragma once

#include <cstdint>

namespace vorn::chat {

// The connection steps the socket manager reports with the client's events.
enum class AsyncTcpClientStatus : int32_t {
    Error = 0,
    Connecting = 1,
    Connected = 2,
    Disconnect = 3,
    ConnectError = 4,
};

}  // namespace vorn::chat
