/*
 * Carries the result of a message history fetch back to the caller that asked for it. Binding
 * stores the callback and returns a ticket, and the notify sends its result to the callback held
 * in that ticket, even if a later bind has taken over the slot. There is no clean here, so the
 * slot holds a callback until the next bind.
 */
#pragma once

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "chat/foundation/codes/CsdkChatCode.h"
#include "chat/foundation/entities/CsdkMsgStruct.h"
#include "chat/foundation/events/Delegate.h"
#include "chat/foundation/slots/CsdkResultSlot.h"

namespace vorn::chat {

class CsdkMsgHistoryDp {
public:
    using MsgList = std::vector<std::shared_ptr<CsdkMsgStruct>>;
    // code, sessionMark, msgList, more, cursorMsgId, msg, transmission
    using MsgHistoryFetchCall =
        Delegate<CsdkChatCode, std::string, MsgList, bool, std::string, std::string, std::any>;
    // The history module's pull callback, same arguments.
    using MsgHistoryPullCall = MsgHistoryFetchCall;
    using FetchSlot = CsdkResultSlot<CsdkChatCode, std::string, MsgList, bool, std::string,
                                     std::string, std::any>;

    // The callback stays after firing and receives every later fire until it is replaced.
    static FetchSlot::Ticket BindMsgHistoryFetch(MsgHistoryFetchCall callback) {
        return _onMsgHistoryFetchCall.Bind(std::move(callback));
    }
    // A kept slot does not mark tickets as answered, so each notify with the same ticket delivers
    // again; a default-constructed ticket is ignored.
    static void NotifyMsgHistoryFetch(const FetchSlot::Ticket& request, CsdkChatCode code,
                                      std::string sessionMark, MsgList msgList, bool more,
                                      std::string cursorMsgId, std::string msg,
                                      std::any transmission) {
        _onMsgHistoryFetchCall.Fire(request, code, std::move(sessionMark), std::move(msgList), more,
                                    std::move(cursorMsgId), std::move(msg),
                                    std::move(transmission));
    }

private:
    static inline FetchSlot _onMsgHistoryFetchCall{FetchSlot::AfterFiring::Keep};
};

}  // namespace vorn::chat
