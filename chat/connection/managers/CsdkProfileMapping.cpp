/*
 * Copies protobuf user records into the SDK's own profile objects. Small helpers each handle one
 * part (identity, relationship flags, extra map, online status), and the record-level mappings
 * create a profile and combine the helpers that suit their source. That choice decides what a
 * caller can rely on: blocked and friend entries carry an online status object, while user lookups
 * set the plain online flag.
 */
#include "chat/connection/managers/CsdkProfileMapping.h"

#include "client/v2/dto/relationship/relationship_dto.pb.h"
#include "client/v2/dto/search/search.pb.h"
#include "client/v2/dto/user/user_dto.pb.h"

namespace vorn::chat {

namespace v2 = zezedu::client::v2::dto;

void CsdkProfileMapping::Base(CsdkChatUserProfile& profile, const v2::user::model::UserBase& base) {
    profile.uid = base.uid();
    // The record holds a number and the profile a text: 1700 becomes "1700", and a zero becomes
    // "0", not an empty text.
    profile.createTime = std::to_string(base.createtime());
    profile.version = base.version();
    profile.productId = base.productid();
    profile.serverId = base.serverid();
    profile.roleId = base.roleid();
    profile.roleName = base.rolename();
    profile.avatarUrl = base.avatarurl();
    profile.gender = base.gender();
}

void CsdkProfileMapping::Relationship(CsdkChatUserProfile& profile,
                                      const v2::relationship::model::UserRSData& rs) {
    profile.isFriend = rs.isfriend();
    profile.blocked = rs.blocked();
    profile.isThirdFriend = rs.isthirdfriend();
}

std::shared_ptr<CsdkChatProfile> CsdkProfileMapping::Extra(
    const v2::user::model::UserProfile& source) {
    // Created even when the source map is empty, so the mappings that call this leave
    // profile->profile non-null.
    auto extra = std::make_shared<CsdkChatProfile>();
    for (const auto& [key, value] : source.extra()) extra->extra[key] = value;
    return extra;
}

std::shared_ptr<CsdkChatOnlineStatus> CsdkProfileMapping::OnlineStatus(
    bool hasStatus, const v2::user::model::UserStatus& status) {
    auto online = std::make_shared<CsdkChatOnlineStatus>();
    // The flag is needed because protobuf returns a default instance for an absent submessage,
    // which could not be told from a status that was really sent.
    if (!hasStatus) {
        online->status = 2;
        return online;
    }
    online->status = status.status();
    online->lastOnlineTime = status.lastonlinetime();
    for (const auto& [key, value] : status.extra()) online->exta[key] = value;
    return online;
}

CsdkProfileMapping::Profile CsdkProfileMapping::Short(const v2::user::UserComplexResponse& user) {
    auto profile = std::make_shared<CsdkChatUserProfile>();
    // A record without a base still gives a profile, since the absent submessage reads as its
    // defaults.
    Base(*profile, user.base());
    Relationship(*profile, user.relationship());
    profile->isOnline = user.isonline();
    return profile;
}

CsdkProfileMapping::Profile CsdkProfileMapping::Full(const v2::user::UserComplexResponse& user) {
    // Built on the short form, so a field added there reaches both kinds of lookup.
    auto profile = Short(user);
    profile->profile = Extra(user.profile());
    return profile;
}

CsdkProfileMapping::Profile CsdkProfileMapping::Blocked(
    const v2::relationship::RSUserComplexResponse& item) {
    auto profile = std::make_shared<CsdkChatUserProfile>();
    Base(*profile, item.base());
    Relationship(*profile, item.relationship());
    profile->onlineStatus = OnlineStatus(item.has_status(), item.status());
    profile->profile = Extra(item.profile());
    return profile;
}

std::shared_ptr<CsdkChatFriendProfile> CsdkProfileMapping::Friend(
    const v2::relationship::RSUserComplexResponse& item) {
    auto profile = std::make_shared<CsdkChatFriendProfile>();
    Base(*profile, item.base());
    Relationship(*profile, item.relationship());
    // These entries describe the relationship, not the user, and go to a map of their own, so a
    // key that also occurs in the profile's extra does not overwrite it.
    for (const auto& [key, value] : item.relationship().extra())
        profile->relationShipExtra[key] = value;
    profile->onlineStatus = OnlineStatus(item.has_status(), item.status());
    profile->profile = Extra(item.profile());
    return profile;
}

CsdkProfileMapping::Profile CsdkProfileMapping::SearchHit(
    const v2::search::SearchUserResponseData& item) {
    auto profile = std::make_shared<CsdkChatUserProfile>();
    Base(*profile, item.base());
    Relationship(*profile, item.relationship());
    return profile;
}

CsdkProfileMapping::Profile CsdkProfileMapping::ConditionHit(
    const v2::search::SearchUserByConditionResponseItem& item) {
    auto profile = std::make_shared<CsdkChatUserProfile>();
    // Relationship is not called for this kind of hit, so isFriend and blocked keep their defaults
    // and say nothing about the user.
    Base(*profile, item.base());
    profile->profile = Extra(item.profile());
    return profile;
}

}  // namespace vorn::chat
