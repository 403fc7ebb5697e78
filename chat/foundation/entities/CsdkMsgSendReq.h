/*
 * Pairs the request record for sending a message with its reply. The request maps the fields of
 * CsdkChatBaseReq along with its own.
 */
#pragma once

#include <cstdint>
#include <string>

#include "chat/foundation/entities/CsdkChatBaseReq.h"
#include "chat/foundation/entities/CsdkJsonMapper.h"

namespace vorn::chat {

// What goes to the service for a send.
struct CsdkMsgSendReq : CsdkChatBaseReq {
    int32_t sessionType = 0;
    std::string clientMsgId;
    std::string targetId;
    std::string msgType;
    std::string content;
    CsdkMap<std::string> payload;

    VORN_JSON_FIELDS_WITH_BASE(CsdkMsgSendReq, CsdkChatBaseReq, sessionType, clientMsgId, targetId,
                               msgType, content, payload)
};

struct CsdkMsgSendResp {
    // The empty tuple gives the mapper no members, so nothing from a reply body is kept.
    static auto JsonFields() { return std::tuple<>(); }
};

}  // namespace vorn::chat
