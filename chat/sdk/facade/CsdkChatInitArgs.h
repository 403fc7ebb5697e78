#pragma once

#include <cstdint>
#include <string>

namespace vorn::chat {

// What the game gives the SDK's Init: the chat service, the product and the optional voice
// service. The product key and the voice key are secrets: no log line or text form shows them.
struct CsdkChatInitArgs {
    std::string ProductId;
    std::string ProductKey;
    std::string HttpHost;
    // When not empty the service address is HttpHost + ":" + HttpPort.
    std::string HttpPort;
    // Voice starts only when both are set.
    std::string SdkVoiceAppID;
    std::string SdkVoiceAuthKey;
    // -1 stands for the signed-in role id.
    int64_t SdkVoiceOpenId = -1;
    // The engine player's activity class; the SDK itself does not read it.
    std::string MainAndroidActivity = "com.vorn.engine.player.VornPlayerActivity";

    // The service address the connection layer is given.
    std::string ServiceUrl() const {
        return HttpPort.empty() ? HttpHost : HttpHost + ":" + HttpPort;
    }
};

}  // namespace vorn::chat
