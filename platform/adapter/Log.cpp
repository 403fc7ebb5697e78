/*
 * Gives the launcher's telemetry events their names and keys and passes them to Adapter::Log,
 * which drops them with an error while no log adapter is set.
 */
#include "platform/adapter/Log.h"

#include "platform/adapter/Adapter.h"

namespace vorn::platform {

void Log::OpenGame() {
    Adapter::Log("open_game", QDZObject{});
}

void Log::SdkLogin(int loginState) {
    Adapter::Log("sdk_login", QDZObject{{"login_state", loginState}});
}

void Log::UserGuide(const std::string& guideId, const std::string& guideNum) {
    Adapter::Log("guide", QDZObject{{"guide_id", guideId}, {"guide_num", guideNum}});
}

void Log::HeartBeat() {
    Adapter::Log("heartbeat", QDZObject{});
}

}  // namespace vorn::platform
