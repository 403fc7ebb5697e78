#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/core/Clock.h"
#include "engine/voice/AudioSource.h"
#include "engine/voice/SpeechTable.h"
#include "engine/voice/VoiceFileStore.h"
#include "engine/voice/VoiceRoomHub.h"

namespace vorn::engine::voice {

// How the voice service behaves: its clock, its remote parts (file store, speech recognition,
// rooms, the apps it knows) and its limits.
struct VoiceSdkOptions {
    // Null: the current engine's clock (a real clock without an engine).
    std::shared_ptr<Clock> clock;
    // Null: a store below the app's cache folder, an empty table, an empty hub.
    std::shared_ptr<VoiceFileStore> store;
    std::shared_ptr<SpeechTable> speech;
    std::shared_ptr<VoiceRoomHub> rooms;
    // App id -> the authentication key the service holds for it; a buffer signed with another
    // key, or for an app not listed, is refused.
    std::map<std::string, std::string> appKeys;
    AudioSource microphone = AudioSource::Tone();
    int micPermission = 0;
    // A shorter recording ends as too short; a longer one stops itself at the limit.
    double minimumRecordingSeconds = 1.0;
    double maximumRecordingSeconds = 60.0;
    // How long an upload, a download or a speech-to-text takes; 0 answers at the next poll.
    double transferSeconds = 0.0;
    // How often a streaming recognition reports the words heard so far.
    double streamingIntervalSeconds = 1.0;
    std::string version = "VornVoice 2.4.0";
};

}  // namespace vorn::engine::voice
