#pragma once

#include <memory>

#include "chat/foundation/entities/CsdkMessage.h"
#include "chat/foundation/slots/CsdkMsgSendDp.h"

namespace vorn::chat {

class CsdkChat;

// Sends the game's messages through the data layer; a send while the session is not online
// first asks it to come online (without waiting for it). Any thread.
class CsdkMsgSend {
public:
    explicit CsdkMsgSend(CsdkChat* chat) : _csdkChat(chat) {}

    // The resend flag is not passed on: a send is always a new one.
    void SendMessage(std::shared_ptr<CsdkMessage> message, CsdkMsgSendDp::MsgSendCall call,
                     bool resend = false);

private:
    CsdkChat* const _csdkChat;
};

}  // namespace vorn::chat
