#pragma once

#include <string>

#include "chat/foundation/entities/CsdkHistoryMsgArg.h"
#include "chat/foundation/slots/CsdkMsgHistoryDp.h"

namespace vorn::chat {

class CsdkChat;

// Pulls a conversation's older messages through the data layer. Argument errors answer at
// once on the caller's thread.
class CsdkMsgHistory {
public:
    explicit CsdkMsgHistory(CsdkChat* chat) : _csdkChat(chat) {}

    void PullMessage(const std::string& sessionMark, int32_t size, const CsdkHistoryMsgArg& arg,
                     CsdkMsgHistoryDp::MsgHistoryPullCall call);

private:
    [[maybe_unused]] CsdkChat* const _csdkChat;
};

}  // namespace vorn::chat
