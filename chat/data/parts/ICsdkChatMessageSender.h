#pragma once

#include <functional>
#include <memory>
#include <string>

#include "chat/foundation/codes/CsdkChatCode.h"
#include "chat/foundation/entities/CsdkMessage.h"
#include "chat/foundation/slots/CsdkMsgSendDp.h"

namespace vorn::chat {

// What the hub forwards to the data layer's message sender (made at the hub's start, dropped at
// its stop).
class ICsdkChatMessageSender {
public:
    using LocalMessageCall = std::function<void(CsdkChatCode, std::string)>;

    virtual ~ICsdkChatMessageSender() = default;

    // Sends one built message; answers the callback once.
    virtual void Send(std::shared_ptr<CsdkMessage> message, CsdkMsgSendDp::MsgSendCall callback,
                      bool resend) = 0;
    // Stores a local system message that never leaves the device; answers once.
    virtual void SendSystemMessage(std::shared_ptr<CsdkMessage> message,
                                   LocalMessageCall callback) = 0;
};

}  // namespace vorn::chat
