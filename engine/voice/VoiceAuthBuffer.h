#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace vorn::engine::voice {

// The authentication buffer of the voice service: app id, room id (empty for voice messages)
// and open id, signed with the app's authentication key (HMAC-SHA256). The key itself is not
// in the buffer.
class VoiceAuthBuffer {
public:
    struct Claims {
        int32_t appId = 0;
        std::string roomId;
        std::string openId;
    };

    static std::vector<uint8_t> Make(int32_t appId, const std::string& roomId,
                                     const std::string& openId, const std::string& key);
    // The claims when the buffer is well formed and signed with that key.
    static Result<Claims> Verify(const std::vector<uint8_t>& buffer, const std::string& key);
};

}  // namespace vorn::engine::voice
