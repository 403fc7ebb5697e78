#pragma once

#include <string>

#include "chat/foundation/entities/CsdkMsgStruct.h"

namespace vorn::chat {

// Helpers over message records.
class CsdkMsgStructUtil {
public:
    // True, and the record's IsSelfMsg set, when its sender's user mark (server id "." role id)
    // equals the local user's mark; false otherwise (no sender, no local mark), leaving the
    // record as it was.
    static bool IsMsgSelfSend(CsdkMsgStruct& msg, const std::string& localUserMark);
};

}  // namespace vorn::chat
