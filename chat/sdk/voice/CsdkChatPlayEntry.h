#pragma once

#include <string>

namespace vorn::chat {

// A record offered to the game for its own playback bookkeeping; the SDK does not read it.
struct CsdkChatPlayEntry {
    std::string audioPlayUpdate;
    std::string recordedPath;
    std::string audioPath;
};

}  // namespace vorn::chat
