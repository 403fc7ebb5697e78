/*
 * Announces received messages to a list of watchers rather than to one requester, so no ticket is
 * involved. Receivers join and leave through the bind and unbind methods. Each notify passes its
 * arguments to the one static watcher slot they share.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "chat/foundation/codes/CsdkChatCode.h"
#include "chat/foundation/entities/CsdkChatConversation.h"
#include "chat/foundation/entities/CsdkMsgStruct.h"
#include "chat/foundation/events/Delegate.h"
#include "chat/foundation/slots/CsdkWatcherSlot.h"

namespace vorn::chat {

class CsdkMsgObserverDp {
public:
    using MsgList = std::vector<std::shared_ptr<CsdkMsgStruct>>;
    // code, op, conversation, list, msg
    using MsgReceiveByRcHandler =
        Delegate<CsdkChatCode, CsdkRecentConversationOp, std::shared_ptr<CsdkChatConversation>,
                 MsgList, std::string>;

    // Appends, despite the name: a second bind adds a second receiver.
    static void BindRcMsgReceiveHandler(MsgReceiveByRcHandler callback) {
        _onMsgReceiveByRcHandler.Add(std::move(callback));
    }
    // The bind hands back no ticket, so the receiver is named by the delegate itself; a caller
    // that means to unbind has to keep the delegate it added.
    static void UnBindRcMsgReceiveHandler(const MsgReceiveByRcHandler& callback) {
        _onMsgReceiveByRcHandler.Remove(callback);
    }
    // The messages travel as shared pointers, so a receiver that changes one changes the object
    // other holders see.
    static void NotifyRcMsgReceiveHandler(CsdkChatCode code, CsdkRecentConversationOp op,
                                          std::shared_ptr<CsdkChatConversation> conversation,
                                          MsgList msgList, std::string msg) {
        _onMsgReceiveByRcHandler.Fire(code, op, std::move(conversation), std::move(msgList),
                                      std::move(msg));
    }
    static void CleanDelegate() { _onMsgReceiveByRcHandler.Clean(); }

private:
    static inline CsdkWatcherSlot<CsdkChatCode, CsdkRecentConversationOp,
                                  std::shared_ptr<CsdkChatConversation>, MsgList, std::string>
        _onMsgReceiveByRcHandler;
};

}  // namespace vorn::chat
