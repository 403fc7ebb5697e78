#include "tools/chatd/social/ChatdViews.h"

#include "tools/chatd/social/ChatdRelations.h"

namespace vorn::chatd {

namespace v2 = zezedu::client::v2::dto;

void ChatdViews::FillBase(const ChatdUser& user, v2::user::model::UserBase& base) {
    base.set_uid(user.uid);
    base.set_createtime(user.createTime);
    base.set_productid(user.productId);
    base.set_serverid(user.serverId);
    base.set_roleid(user.roleId);
    base.set_rolename(user.roleName);
    base.set_gender(user.gender);
    base.set_avatarurl(user.avatarUrl);
    base.set_version(user.version);
}

void ChatdViews::FillProfile(const ChatdUser& user, v2::user::model::UserProfile& profile) {
    profile.mutable_extra()->insert(user.extra.begin(), user.extra.end());
}

void ChatdViews::FillRelationship(std::string_view viewerUid, const ChatdUser& user,
                                  v2::relationship::model::UserRSData& rs) const {
    if (auto blocked = relations_.BlockedSince(viewerUid, user.uid)) {
        rs.set_blocked(1);
        rs.set_blockedtime(*blocked);
    }
    if (auto friendship = relations_.Friendship(viewerUid, user.uid)) {
        rs.set_isfriend(1);
        rs.set_friendtime(friendship->since);
        rs.mutable_extra()->insert(friendship->extra.begin(), friendship->extra.end());
    }
}

bool ChatdViews::IsOnline(const ChatdUser& user) const {
    return state_.IsSignedIn(user.uid);
}

void ChatdViews::FillStatus(const ChatdUser& user, v2::user::model::UserStatus& status) const {
    status.set_status(IsOnline(user) ? 1 : 0);
    status.set_lastonlinetime(user.createTime);
}

v2::user::UserComplexResponse ChatdViews::Complex(std::string_view viewerUid,
                                                  const ChatdUser& user) const {
    v2::user::UserComplexResponse complex;
    FillBase(user, *complex.mutable_base());
    FillProfile(user, *complex.mutable_profile());
    FillRelationship(viewerUid, user, *complex.mutable_relationship());
    FillStatus(user, *complex.mutable_status());
    complex.set_isonline(IsOnline(user) ? 1 : 0);
    return complex;
}

v2::relationship::RSUserComplexResponse ChatdViews::RsComplex(std::string_view viewerUid,
                                                              const ChatdUser& user) const {
    v2::relationship::RSUserComplexResponse complex;
    FillBase(user, *complex.mutable_base());
    FillProfile(user, *complex.mutable_profile());
    FillRelationship(viewerUid, user, *complex.mutable_relationship());
    FillStatus(user, *complex.mutable_status());
    complex.set_isonline(IsOnline(user) ? 1 : 0);
    return complex;
}

}  // namespace vorn::chatd
