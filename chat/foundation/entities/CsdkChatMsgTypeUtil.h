#pragma once

#include <cstdint>

namespace vorn::chat {

enum class CsdkChatMsgType : int32_t {
    MESSAGE_ERROR = -99,
    MESSAGE_FAIL = -2,
    MESSAGE_INVALID = -1,
    MESSAGE_SINGLE = 0,
    MESSAGE_GROUP = 1,
    MESSAGE_SYSTEM = 2,
};

// Message kind numbers of the wire; anything outside the table is MESSAGE_ERROR (-99).
class CsdkChatMsgTypeUtil {
public:
    static CsdkChatMsgType DeCode(int32_t code);
    // Only exact member values count: 1.5 is MESSAGE_ERROR.
    static CsdkChatMsgType DeCode(double code);
    static double Code(CsdkChatMsgType type);
    static bool Equal(double code, CsdkChatMsgType type);
};

}  // namespace vorn::chat
