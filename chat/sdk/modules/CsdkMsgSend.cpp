/*
 * Passes a message to the data service, nudging a session that is not online first.
 */
#include "chat/sdk/modules/CsdkMsgSend.h"

#include "chat/data/hub/CsdkDataService.h"
#include "chat/sdk/facade/CsdkChat.h"
#include "chat/sdk/holder/CsdkUserHolder.h"

namespace vorn::chat {

void CsdkMsgSend::SendMessage(std::shared_ptr<CsdkMessage> message, CsdkMsgSendDp::MsgSendCall call,
                              bool /*resend*/) {
    // Without a user holder the online step is skipped and the message is still handed on.
    if (auto holder = _csdkChat->UserHolder();
        holder && holder->UserStatus() != CsdkChatUserStatus::Online) {
        holder->OnlineForce();
    }
    CsdkDataService::Instance()->SendMessage(std::move(message), std::move(call), false);
}

}  // namespace vorn::chat
