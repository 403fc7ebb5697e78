/*
 * Turns a task name into its enum value through a table built on the first call and searched
 * without copying the name, with AUDIO_OTHER for names not listed.
 */
#include "chat/sdk/voice/PlayTaskTypeTools.h"

#include <map>
#include <string>

namespace vorn::chat {

PlayTaskType PlayTaskTypeTools::Get(std::string_view name) {
    static const std::map<std::string, PlayTaskType, std::less<>> kByName = {
        {"AUDIO_OTHER", PlayTaskType::AUDIO_OTHER},
        {"AUDIO_PLAY", PlayTaskType::AUDIO_PLAY},
        {"AUDIO_STOP", PlayTaskType::AUDIO_STOP},
    };
    auto it = kByName.find(name);
    return it == kByName.end() ? PlayTaskType::AUDIO_OTHER : it->second;
}

}  // namespace vorn::chat
