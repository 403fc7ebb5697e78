/*
 * Returns the outcome of a message send to the caller that started it, matching the two by the
 * ticket from the bind.
 */
#pragma once

#include <memory>
#include <string>

#include "chat/foundation/codes/CsdkChatCode.h"
#include "chat/foundation/entities/CsdkMessage.h"
#include "chat/foundation/events/Delegate.h"
#include "chat/foundation/slots/CsdkResultSlot.h"

namespace vorn::chat {

class CsdkMsgSendDp {
public:
    // code, info, message: the send module's callback.
    using MsgSendCall = Delegate<CsdkChatCode, std::string, std::shared_ptr<CsdkMessage>>;
    using SendSlot = CsdkResultSlot<CsdkChatCode, std::string, std::shared_ptr<CsdkMessage>>;

    static SendSlot::Ticket BindMsgSendCall(MsgSendCall callback) {
        return _onMsgSendCall.Bind(std::move(callback));
    }
    // The slot is one-shot: with sends A and B pending, A's ticket calls A's callback and leaves B
    // waiting, and a second notify with A's ticket is dropped.
    static void NotifyMsgSendCall(const SendSlot::Ticket& request, CsdkChatCode code,
                                  std::string info, std::shared_ptr<CsdkMessage> message) {
        _onMsgSendCall.Fire(request, code, std::move(info), std::move(message));
    }
    static void CleanDelegate() { _onMsgSendCall.Clean(); }

private:
    static inline SendSlot _onMsgSendCall;
};

}  // namespace vorn::chat
