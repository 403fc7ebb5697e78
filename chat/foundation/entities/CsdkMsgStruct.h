#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "chat/foundation/entities/CsdkCharUserBaseInfo.h"
#include "chat/foundation/entities/CsdkChatSession.h"
#include "chat/foundation/entities/CsdkJsonMapper.h"

namespace vorn::chat {

// Session type of the wire.
enum class CsdkSessionType : int32_t {
    Single = 0,
    Group = 1,  // groups and chat rooms
    System = 2,
    Custom = 3,
};

// Where a message record came from.
enum class CsdkMsgFromEnum : int32_t {
    Network = 0,  // received or loaded
    Local = 1,    // built on this client for sending
};

// One chat message as the SDK keeps it. Records are shared between the data layer's
// structures and the game, so they travel as shared pointers; the structure that holds one
// serialises its changes.
struct CsdkMsgStruct {
    int32_t sessionType = 0;
    std::string serverID;
    std::string targetId;
    bool IsSelfMsg = false;
    std::shared_ptr<CsdkChatSession> session;
    // A CsdkMsgStatus number.
    int32_t status = 0;
    int64_t sequence = 0;
    std::string msgId;
    std::string prevMsgId;
    std::string clientMsgId;
    // Milliseconds since 1970-01-01 UTC.
    int64_t time = 0;
    std::string msgType;
    CsdkMsgFromEnum m_messageType = CsdkMsgFromEnum::Network;
    std::string content;
    std::shared_ptr<CsdkCharUserBaseInfo> fromUser;
    CsdkMap<std::string> payload;
    bool isAlreadyTranslate = false;
    int64_t receiveTime = 0;

    // Identifies the message in logs: ids and type, never the content.
    std::string ToString() const;

    VORN_JSON_FIELDS(CsdkMsgStruct, sessionType, serverID, targetId, IsSelfMsg, session, status,
                     sequence, msgId, prevMsgId, clientMsgId, time, msgType, m_messageType, content,
                     fromUser, payload, isAlreadyTranslate, receiveTime)
};

}  // namespace vorn::chat
