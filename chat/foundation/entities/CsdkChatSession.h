#pragma once

#include <string>

#include "chat/foundation/entities/CsdkJsonMapper.h"

namespace vorn::chat {

// The session of a message, as the server names it.
struct CsdkChatSession {
    std::string sessionId;
    std::string title;

    VORN_JSON_FIELDS(CsdkChatSession, sessionId, title)
};

}  // namespace vorn::chat
