#pragma once

#include <cstdint>

namespace vorn::chat {

// A voice status reported to the game's voice-status watchers.
enum class CsdkVoiceAction : int32_t {
    Default = 0,
    InitError = 1,
    RecordError = 2,
    RecordStart = 3,
    Recording = 4,
    RecordStop = 5,
    PlayError = 6,
    PlayStart = 7,
    Playing = 8,
    PlayStop = 9,
    VoiceStart = 10,
    Voicing = 11,
    VoicePause = 12,
    VoiceStopping = 13,
    VoiceStopped = 14,
};

}  // namespace vorn::chat
