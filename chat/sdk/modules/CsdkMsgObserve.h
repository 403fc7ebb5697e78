#pragma once

#include "chat/foundation/slots/CsdkMsgObserverDp.h"

namespace vorn::chat {

class CsdkChat;

// The game's watcher of new messages, raised per conversation with each batch.
class CsdkMsgObserve {
public:
    explicit CsdkMsgObserve(CsdkChat* chat) : _csdkChat(chat) {}

    void AddRecentConversationReceiveHandler(CsdkMsgObserverDp::MsgReceiveByRcHandler handler) {
        CsdkMsgObserverDp::BindRcMsgReceiveHandler(std::move(handler));
    }
    void RemoveRecentConversationReceiveHandler(
        const CsdkMsgObserverDp::MsgReceiveByRcHandler& handler) {
        CsdkMsgObserverDp::UnBindRcMsgReceiveHandler(handler);
    }

private:
    [[maybe_unused]] CsdkChat* const _csdkChat;
};

}  // namespace vorn::chat
