#pragma once

#include <cstdint>
#include <string_view>

namespace vorn::chat {

enum class PlayTaskType : int32_t {
    AUDIO_OTHER = 0,
    AUDIO_STOP = 1,
    AUDIO_PLAY = 2,
};

class PlayTaskTypeTools {
public:
    // "AUDIO_OTHER", "AUDIO_PLAY" and "AUDIO_STOP" by their exact names; anything else is
    // AUDIO_OTHER.
    static PlayTaskType Get(std::string_view name);
};

}  // namespace vorn::chat
