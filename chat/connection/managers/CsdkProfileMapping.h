#pragma once

#include <memory>

#include "chat/foundation/entities/CsdkChatUserProfile.h"

namespace zezedu::client::v2::dto {
namespace user {
class UserComplexResponse;
namespace model {
class UserBase;
class UserProfile;
class UserStatus;
}  // namespace model
}  // namespace user
namespace relationship {
class RSUserComplexResponse;
namespace model {
class UserRSData;
}
}  // namespace relationship
namespace search {
class SearchUserResponseData;
class SearchUserByConditionResponseItem;
}  // namespace search
}  // namespace zezedu::client::v2::dto

namespace vorn::chat {

// How the service managers turn the service's user records into the SDK's profiles. Every
// mapping makes a new profile; createTime is the decimal text of the record's creation time;
// fields a mapping does not name stay at their defaults.
class CsdkProfileMapping {
public:
    using Profile = std::shared_ptr<CsdkChatUserProfile>;

    // uid, createTime, version, productId, serverId, roleId, roleName, avatarUrl, gender.
    static void Base(CsdkChatUserProfile& profile,
                     const zezedu::client::v2::dto::user::model::UserBase& base);
    // isFriend, blocked, isThirdFriend.
    static void Relationship(CsdkChatUserProfile& profile,
                             const zezedu::client::v2::dto::relationship::model::UserRSData& rs);
    // A new extension record holding every entry of the record's extra map.
    static std::shared_ptr<CsdkChatProfile> Extra(
        const zezedu::client::v2::dto::user::model::UserProfile& source);
    // The record's status, or status 2 and last online time 0 without one.
    static std::shared_ptr<CsdkChatOnlineStatus> OnlineStatus(
        bool hasStatus, const zezedu::client::v2::dto::user::model::UserStatus& status);

    // A user lookup's record: base, relationship flags and online flag; the full form also
    // the profile's extra map.
    static Profile Full(const zezedu::client::v2::dto::user::UserComplexResponse& user);
    static Profile Short(const zezedu::client::v2::dto::user::UserComplexResponse& user);

    // A blocked-list entry: base, relationship flags, online status, profile extra.
    static Profile Blocked(
        const zezedu::client::v2::dto::relationship::RSUserComplexResponse& item);
    // A friend-list entry: the blocked-list mapping plus the relationship's extra map.
    static std::shared_ptr<CsdkChatFriendProfile> Friend(
        const zezedu::client::v2::dto::relationship::RSUserComplexResponse& item);
    // A user search hit: base and relationship flags.
    static Profile SearchHit(const zezedu::client::v2::dto::search::SearchUserResponseData& item);
    // A condition search hit: base and profile extra.
    static Profile ConditionHit(
        const zezedu::client::v2::dto::search::SearchUserByConditionResponseItem& item);
};

}  // namespace vorn::chat
