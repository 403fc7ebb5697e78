#pragma once

#include <cstdint>

namespace vorn::chat {

// The secondary socket client's connection state (DisConnecting is never entered).
enum class SocketState : int32_t {
    Idle = 0,
    Connecting = 1,
    Connected = 2,
    DisConnecting = 3,
    DisConnected = 4,
};

}  // namespace vorn::chat
