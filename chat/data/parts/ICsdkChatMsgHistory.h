#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chat/foundation/codes/CsdkChatCode.h"
#include "chat/foundation/entities/CsdkChatConversation.h"
#include "chat/foundation/entities/CsdkHistoryMsgArg.h"
#include "chat/foundation/entities/CsdkMsgStruct.h"
#include "chat/foundation/slots/CsdkMsgHistoryDp.h"

namespace vorn::chat {

// What the hub, the conversation store, the received-message dispatch and the sender use of
// the data layer's message history (made at the hub's start, dropped at its stop).
class ICsdkChatMsgHistory {
public:
    using MsgList = std::vector<std::shared_ptr<CsdkMsgStruct>>;
    // code, session id, the page (or empty), its newest message (or none), text.
    using ResetCacheCall = std::function<void(CsdkChatCode, std::string, MsgList,
                                              std::shared_ptr<CsdkMsgStruct>, std::string)>;

    virtual ~ICsdkChatMsgHistory() = default;

    // The game's history pull; answers the callback once.
    virtual void HistoryPull(const std::string& sessionId, int32_t size, CsdkHistoryMsgArg arg,
                             CsdkMsgHistoryDp::MsgHistoryPullCall call) = 0;
    // Reloads a session's history cache from the server; the reset callback may be empty.
    virtual void HistoryMsgCacheLoad4ResetCache(CsdkMsgHistoryDp::MsgHistoryPullCall call,
                                                const std::string& sessionId, bool reverse,
                                                ResetCacheCall reset) = 0;
    virtual void HistoryRemoveCacheBySessionId(const std::string& sessionId) = 0;
    // Adds a delivered batch to the session's cache.
    virtual void HistoryCacheAppend(const std::string& sessionId, const MsgList& messages,
                                    bool reverse) = 0;
    // Stores a message made on the device as the session's newest and updates the
    // conversation's newest message.
    virtual void HistoryCachePopSelf(const std::string& sessionId,
                                     const std::shared_ptr<CsdkChatConversation>& conversation,
                                     std::shared_ptr<CsdkMsgStruct> msg) = 0;
    // The message most recently stored in the session's cache, or none.
    virtual std::shared_ptr<CsdkMsgStruct> GetLastSeq(const std::string& sessionId) const = 0;
    // Empties the memory cache (the hub's stop).
    virtual void ClearMemCache() = 0;
};

}  // namespace vorn::chat
