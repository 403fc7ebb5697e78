#pragma once

#include <cstdint>
#include <string>

#include "chat/foundation/entities/CsdkChatBaseReq.h"
#include "chat/foundation/entities/CsdkJsonMapper.h"

namespace vorn::chat {

// A role login record of the older JSON interface. Nothing in the SDK makes or reads one; it
// stays for the game code.
struct ApiAuthReq : CsdkChatBaseReq {
    std::string roleId;
    std::string roleName;
    int32_t fsv = 0;
    std::string avatarUrl;
    CsdkMap<CsdkObject> extra;

    VORN_JSON_FIELDS_WITH_BASE(ApiAuthReq, CsdkChatBaseReq, roleId, roleName, fsv, avatarUrl, extra)
};

}  // namespace vorn::chat
