#pragma once

#include <string>

namespace vorn::chat {

// What a voice agency is initialised with. The authentication key is a secret: it stays in
// memory and is never written to a log.
struct CsdkVoiceAgencyInitArg {
    CsdkVoiceAgencyInitArg(std::string sdkAppID, std::string openID, std::string appVersion)
        : SdkAppID(std::move(sdkAppID)),
          OpenID(std::move(openID)),
          AppVersion(std::move(appVersion)) {}

    std::string SdkAppID;
    std::string OpenID;
    std::string AppVersion;
    std::string SdkVoiceAuthKey;
    bool Debug = false;
};

}  // namespace vorn::chat
