#pragma once

#include <string>

namespace vorn::chat {

// The voice credentials of the last successful voice init, read by the voice rooms. The
// authentication key stays in memory only. Any thread.
class CSDKGMEProduceData {
public:
    static std::string s_appID();
    static std::string s_openID();
    static std::string s_SdkVoiceAuthKey();
    static void Store(std::string appID, std::string openID, std::string sdkVoiceAuthKey);
    // Forgets them (tests, and a host that starts the SDK again).
    static void Clear();
};

}  // namespace vorn::chat
