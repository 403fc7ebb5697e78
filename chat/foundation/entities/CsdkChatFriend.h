/*
 * Plain data record for one friend; it checks nothing and lists its fields for the JSON mapper.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "chat/foundation/entities/CsdkChatUserProfile.h"
#include "chat/foundation/entities/CsdkJsonMapper.h"

namespace vorn::chat {

// A friend as the friend behaviour reports it.
struct CsdkChatFriend {
    std::string id;
    std::string uid;
    // Secret: never in a text form.
    std::string actToken;
    std::string roleId;
    std::string productId;
    std::string serverId;
    std::string roleName;
    std::string nickName;
    std::string avatarUrl;
    int32_t gender = 0;
    int32_t isFriend = 0;
    int32_t blocked = 0;
    // Null until filled, as is onlineStatus, so test each pointer before reading through it.
    std::shared_ptr<CsdkChatProfile> profile;
    int32_t isOnline = 0;
    std::shared_ptr<CsdkChatOnlineStatus> onlineStatus;
    int32_t mutualFriends = 0;
    int64_t lastOnlineTime = 0;
    int64_t lastChatTime = 0;
    bool sendOp = false;

    // A new field has to be added to this list as well, or the mapper has no entry for it.
    VORN_JSON_FIELDS(CsdkChatFriend, id, uid, actToken, roleId, productId, serverId, roleName,
                     nickName, avatarUrl, gender, isFriend, blocked, profile, isOnline,
                     onlineStatus, mutualFriends, lastOnlineTime, lastChatTime, sendOp)
};

}  // namespace vorn::chat
