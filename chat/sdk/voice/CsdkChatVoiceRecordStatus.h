#pragma once

#include <cstdint>

namespace vorn::chat {

// States of a recording, offered to the game.
enum class CsdkChatVoiceRecordStatus : int32_t {
    Original = 0,
    Start = 1,
    Recording = 2,
    Cancel = 3,
    Stop = 4,
};

}  // namespace vorn::chat
