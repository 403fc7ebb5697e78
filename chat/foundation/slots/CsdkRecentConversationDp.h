#pragma once

#include <memory>
#include <string>
#include <vector>

#include "chat/foundation/codes/CsdkChatCode.h"
#include "chat/foundation/entities/CsdkChatConversation.h"
#include "chat/foundation/events/Delegate.h"
#include "chat/foundation/slots/CsdkResultSlot.h"
#include "chat/foundation/slots/CsdkWatcherSlot.h"

namespace vorn::chat {

class CsdkRecentConversationDp {
public:
    using Conversation = std::shared_ptr<CsdkChatConversation>;
    using ConversationList = std::vector<Conversation>;
    // code, op, list, msg
    using CsdkRcObServer =
        Delegate<CsdkChatCode, CsdkRecentConversationOp, ConversationList, std::string>;
    // code, conversation, msg
    using CreateRc = Delegate<CsdkChatCode, Conversation, std::string>;
    using CreateCrossServerSingleRc = CreateRc;
    // The pin operation's callback; no slot.
    using CsdkSetTopCallback = CreateRc;
    using DeleteRc = CreateRc;
    using RcSlot = CsdkResultSlot<CsdkChatCode, Conversation, std::string>;

    static void AddRecentConversationObserve(CsdkRcObServer callback) {
        _csdkRcObServer.Add(std::move(callback));
    }
    static void RemoveRecentConversationObserve(const CsdkRcObServer& callback) {
        _csdkRcObServer.Remove(callback);
    }
    static void UpdateRecentConversationChange(CsdkChatCode code, CsdkRecentConversationOp op,
                                               ConversationList list, std::string msg) {
        _csdkRcObServer.Fire(code, op, std::move(list), std::move(msg));
    }

    // One slot for single and chat-room creates: a create started through the ticket gets
    // its own outcome even when another create started meanwhile.
    static RcSlot::Ticket BindCreateRc(CreateRc callback) {
        return _oNCreateRc.Bind(std::move(callback));
    }
    // The ticket of what the create slot holds now (a create whose caller bound the slot
    // before calling).
    static RcSlot::Ticket CaptureCreateRc() { return _oNCreateRc.Capture(); }
    static void NotifyCreateRc(const RcSlot::Ticket& request, CsdkChatCode code,
                               Conversation conversation, std::string errMsg) {
        _oNCreateRc.Fire(request, code, std::move(conversation), std::move(errMsg));
    }

    static RcSlot::Ticket BindCreateCrossServerSingleRc(CreateCrossServerSingleRc callback) {
        return _oNCreateCrossServerSingleRc.Bind(std::move(callback));
    }
    static RcSlot::Ticket CaptureCreateCrossServerSingleRc() {
        return _oNCreateCrossServerSingleRc.Capture();
    }
    static void NotifyCreateCrossServerSingleRc(const RcSlot::Ticket& request, CsdkChatCode code,
                                                Conversation conversation, std::string errMsg) {
        _oNCreateCrossServerSingleRc.Fire(request, code, std::move(conversation),
                                          std::move(errMsg));
    }

    static RcSlot::Ticket BindDeleteRc(DeleteRc callback) {
        return _deleteRc.Bind(std::move(callback));
    }
    static RcSlot::Ticket CaptureDeleteRc() { return _deleteRc.Capture(); }
    static void NotifyDeleteRc(const RcSlot::Ticket& request, CsdkChatCode code,
                               Conversation conversation, std::string errMsg) {
        _deleteRc.Fire(request, code, std::move(conversation), std::move(errMsg));
    }

    // Empties the list watchers and the create slot; cross-server create and delete stay.
    static void CleanDelegate() {
        _csdkRcObServer.Clean();
        _oNCreateRc.Clean();
    }

private:
    static inline CsdkWatcherSlot<CsdkChatCode, CsdkRecentConversationOp, ConversationList,
                                  std::string>
        _csdkRcObServer;
    static inline RcSlot _oNCreateRc;
    static inline RcSlot _oNCreateCrossServerSingleRc;
    static inline RcSlot _deleteRc;
};

}  // namespace vorn::chat
