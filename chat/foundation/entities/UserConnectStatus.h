#pragma once

#include <cstdint>

namespace vorn::chat {

// A user's connection state in user events.
enum class UserConnectStatus : int32_t {
    Online = 0,
    OffLine = 1,
};

}  // namespace vorn::chat
