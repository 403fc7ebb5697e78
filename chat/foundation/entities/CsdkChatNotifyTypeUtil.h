#pragma once

#include <cstdint>

#include "chat/foundation/entities/CsdkChatNotifyType.h"

namespace vorn::chat {

// Notify kind numbers of the wire. NOTIFY_ERROR travels as -2; NOTIFY_FAIL has no wire
// number. Pure; any thread.
class CsdkChatNotifyTypeUtil {
public:
    static double Code(CsdkChatNotifyType type);
    static CsdkChatNotifyType DeCode(int64_t code);
    static bool Equal(double code, CsdkChatNotifyType type);
};

}  // namespace vorn::chat
