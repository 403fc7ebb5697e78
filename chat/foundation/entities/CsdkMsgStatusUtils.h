#pragma once

#include <cstdint>

namespace vorn::chat {

// Send state of a message.
enum class CsdkMsgStatus : int32_t {
    Unknown = -99,
    PreSend = -3,
    Sending = -2,
    Fail = -1,
    Finish = 0,
};

// Status numbers of the wire. Pure; any thread.
class CsdkMsgStatusUtils {
public:
    // Unknown, and anything that is no member, encode to -99.
    static int32_t Encode(CsdkMsgStatus status);
    // Any other number decodes to Unknown.
    static CsdkMsgStatus Decode(int32_t code);
};

}  // namespace vorn::chat
