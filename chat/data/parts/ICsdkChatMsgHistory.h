#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chat/foundation/codes/CsdkChatCode.h"
#include "chat/foundation/entities/CsdkHistoryMsgArg.h"
#include "chat/foundation/entities/CsdkMsgStruct.h"
#include "chat/foundation/slots/CsdkMsgHistoryDp.h"

namespace vorn::chat {

// What the hub and the conversation store use of the data layer's message history (made at the
// hub's start, dropped at its stop).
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
    // Empties the memory cache (the hub's stop).
    virtual void ClearMemCache() = 0;
};

}  // namespace vorn::chat
