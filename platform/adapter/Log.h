#pragma once

#include <string>

namespace vorn::platform {

// The launcher's telemetry events; each goes through Adapter::Log.
class Log {
public:
    // The values of "login_state".
    static constexpr int SdkLoginStart = 0;
    static constexpr int SdkLoginStateSuccess = 1;
    static constexpr int SdkLoginStateFail = 2;
    static constexpr int SdkLoginStateCancel = 3;

    static void OpenGame();
    static void SdkLogin(int loginState);
    static void UserGuide(const std::string& guideId, const std::string& guideNum);
    static void HeartBeat();
};

}  // namespace vorn::platform
