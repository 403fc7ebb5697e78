#pragma once

#include <string>

#include "chat/foundation/entities/CsdkJsonMapper.h"

namespace vorn::chat {

// Base of the SDK's request records.
struct CsdkChatBaseReq {
    std::string productId;
    std::string serverId;

    VORN_JSON_FIELDS(CsdkChatBaseReq, productId, serverId)
};

}  // namespace vorn::chat
