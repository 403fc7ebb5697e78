/*
 * Request and response records for message checks and history pulls, mapped to JSON through their
 * field lists. The two requests extend CsdkChatBaseReq, whose fields are written ahead of their
 * own, while the responses stand alone and carry messages as lists of shared pointers.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chat/foundation/entities/CsdkChatBaseReq.h"
#include "chat/foundation/entities/CsdkJsonMapper.h"
#include "chat/foundation/entities/CsdkMsgStruct.h"

namespace vorn::chat {

// A new-message check: size from CsdkStaticSetting::MsgObserverNew, LocalLimit from
// MsgObserverNewLimit; a null session id checks every session.
struct CsdkMessageNewReq : CsdkChatBaseReq {
    int32_t size = 0;
    std::string sessionId;
    int32_t LocalLimit = 0;

    // LocalLimit is listed too, so it is sent under exactly this capitalised name.
    VORN_JSON_FIELDS_WITH_BASE(CsdkMessageNewReq, CsdkChatBaseReq, size, sessionId, LocalLimit)
};

struct CsdkMessageNewResp {
    // Elements may be null pointers if the JSON array contains null.
    std::vector<std::shared_ptr<CsdkMsgStruct>> list;
    int32_t more = 0;

    VORN_JSON_FIELDS(CsdkMessageNewResp, list, more)
};

struct CsdkMsgObserverRtResp {
    std::string sessionId;

    VORN_JSON_FIELDS(CsdkMsgObserverRtResp, sessionId)
};

struct CsdkMessageHistoryReq : CsdkChatBaseReq {
    int32_t size = 0;
    bool reverse = false;
    std::string sessionId;
    std::string lastMsgId;

    VORN_JSON_FIELDS_WITH_BASE(CsdkMessageHistoryReq, CsdkChatBaseReq, size, reverse, sessionId,
                               lastMsgId)
};

struct CsdkMessageHistoryResp {
    // An absent or null list leaves this empty, which looks the same as an empty array.
    std::vector<std::shared_ptr<CsdkMsgStruct>> list;

    VORN_JSON_FIELDS(CsdkMessageHistoryResp, list)
};

}  // namespace vorn::chat
