#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "chat/foundation/entities/CsdkCachedText.h"
#include "chat/foundation/entities/CsdkCharUserBaseInfo.h"
#include "chat/foundation/entities/CsdkJsonMapper.h"

namespace vorn::chat {

// Extension data of a profile.
struct CsdkChatProfile {
    CsdkMap<std::string> extra;

    // "key :" key "  value :" value for each entry in map order, joined without separator.
    std::string ToString() const;

    VORN_JSON_FIELDS(CsdkChatProfile, extra)
};

struct CsdkChatOnlineStatus {
    int64_t status = 0;
    int64_t lastOnlineTime = 0;
    CsdkMap<std::string> exta;

    std::string ToString() const;

    VORN_JSON_FIELDS(CsdkChatOnlineStatus, status, lastOnlineTime, exta)
};

struct CsdkChatFriendOnlineStatus {
    int32_t status = 0;
    int64_t lastOnlineTime = 0;

    VORN_JSON_FIELDS(CsdkChatFriendOnlineStatus, status, lastOnlineTime)
};

// A user's profile. The user caches hold the caller's object itself, so profiles travel as
// shared pointers.
class CsdkChatUserProfile {
public:
    std::string uid;
    std::string createTime;
    int64_t version = 0;
    std::string productId;
    std::string serverId;
    std::string roleId;
    std::string roleName;
    std::string avatarUrl;
    // Action token of a pending friend application: a secret, never in the text form.
    std::string actToken;
    int64_t fsv = 0;
    int32_t gender = 0;
    int64_t ip = 0;
    std::shared_ptr<CsdkChatProfile> profile;
    int32_t isFriend = 0;
    int32_t isOnline = 0;
    int32_t mutualFriends = 0;
    std::shared_ptr<CsdkChatOnlineStatus> onlineStatus;
    int32_t blocked = 0;
    int64_t distance = 0;
    int64_t isThirdFriend = 0;
    bool sendOp = false;

    CsdkChatUserProfile() = default;
    virtual ~CsdkChatUserProfile() = default;
    CsdkChatUserProfile(const CsdkChatUserProfile&) = default;
    CsdkChatUserProfile& operator=(const CsdkChatUserProfile&) = default;

    // serverId "." roleId, built on first read and kept.
    std::string ChatUserMark() const;
    // Copies uid, gender, roleId, roleName, avatarUrl and serverId from the sender record;
    // everything else, the kept mark included, stays.
    void CopyData(const CsdkCharUserBaseInfo& info);
    std::string ToString() const;

    static auto JsonFields() {
        using T = CsdkChatUserProfile;
        using jsonmap::Field;
        return std::make_tuple(
            jsonmap::ReadOnlyProp<T>("ChatUserMark", &T::ChatUserMark), Field("uid", &T::uid),
            Field("createTime", &T::createTime), Field("version", &T::version),
            Field("productId", &T::productId), Field("serverId", &T::serverId),
            Field("roleId", &T::roleId), Field("roleName", &T::roleName),
            Field("avatarUrl", &T::avatarUrl), Field("actToken", &T::actToken),
            Field("fsv", &T::fsv), Field("gender", &T::gender), Field("ip", &T::ip),
            Field("profile", &T::profile), Field("isFriend", &T::isFriend),
            Field("isOnline", &T::isOnline), Field("mutualFriends", &T::mutualFriends),
            Field("onlineStatus", &T::onlineStatus), Field("blocked", &T::blocked),
            Field("distance", &T::distance), Field("isThirdFriend", &T::isThirdFriend),
            Field("sendOp", &T::sendOp));
    }

private:
    CsdkCachedText m_chatUserMark;
};

// A profile in a friend list.
class CsdkChatFriendProfile : public CsdkChatUserProfile {
public:
    CsdkMap<std::string> relationShipExtra;

    static auto JsonFields() {
        return std::tuple_cat(CsdkChatUserProfile::JsonFields(),
                              std::make_tuple(jsonmap::Field(
                                  "relationShipExtra", &CsdkChatFriendProfile::relationShipExtra)));
    }
};

}  // namespace vorn::chat
