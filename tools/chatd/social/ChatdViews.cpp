/*
 * Turns the service's own records into the protobuf messages sent to clients. Users are put
 * together from the Fill methods, which write into parts of a reply owned by the caller; the
 * relationship part depends on who is looking and is read from ChatdRelations. Messages also
 * depend on the viewer, through the session mark, while groups look the same to everyone. Nothing
 * is cached here, so a view shows the state at the time of the call.
 */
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
    // insert on a protobuf map does not replace keys that are already there, so the profile should
    // arrive with empty extras, as it does from Complex and RsComplex.
    profile.mutable_extra()->insert(user.extra.begin(), user.extra.end());
}

// Shows the viewer's side: its own block and the extra data it keeps about the user. If the user
// blocked the viewer, that is not shown. Without a block or friendship the fields stay unset,
// which clients read as 0.
void ChatdViews::FillRelationship(std::string_view viewerUid, const ChatdUser& user,
                                  v2::relationship::model::UserRSData& rs) const {
    if (auto blocked = relations_.BlockedSince(viewerUid, user.uid)) {
        rs.set_blocked(1);
        rs.set_blockedtime(*blocked);
    }
    // Independent of the block above, since blocking does not end a friendship; both flags can be
    // 1 at once.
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
    // The flag is a number in the message: 1 while the user is signed in, otherwise 0.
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

// Fills the same parts as Complex into a different message type, so a field added to one probably
// belongs in the other as well.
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

v2::group::model::Group ChatdViews::Group(const ChatdGroup& group) {
    v2::group::model::Group proto;
    proto.set_groupid(group.groupId);
    proto.set_productid(group.productId);
    proto.set_serverid(group.serverId);
    proto.set_creator(group.creator);
    proto.set_owner(group.owner);
    proto.set_createtime(group.createTime);
    proto.set_type(group.type);
    proto.set_title(group.title);
    proto.set_maxnum(group.maxNum);
    // Counted from the member list at each call and not stored, so it follows joins and leaves: a
    // group with three members shows 3 here, whatever maxNum is.
    proto.set_floatnum(static_cast<int64_t>(group.members.size()));
    proto.set_customid(group.customId);
    proto.set_iconurl(group.iconUrl);
    proto.mutable_extra()->insert(group.extra.begin(), group.extra.end());
    return proto;
}

v2::message::model::Message ChatdViews::Message(const ChatdMessage& message,
                                                const ChatdSessionRef& ref,
                                                std::string_view viewerUid) const {
    v2::message::model::Message proto;
    proto.set_sessiontype(message.sessionType);
    proto.set_targetid(message.targetId);
    // The mark is worked out per viewer, so the same message can carry different session ids for
    // two people. A reply built for one viewer must not be reused for another.
    proto.mutable_session()->set_sessionid(ref.MarkFor(viewerUid));
    proto.mutable_session()->set_sessiontype(ref.type);
    proto.set_msgid(message.msgId);
    proto.set_clientmsgid(message.clientMsgId);
    proto.set_msgtype(message.msgType);
    proto.set_content(message.content);
    proto.set_time(message.time);
    // The sender is looked up now, so an old message shows the current name and avatar. If the
    // user is no longer found, fromuser stays unset and the rest of the message is still filled.
    if (auto sender = state_.FindUser(message.fromUid)) {
        auto* from = proto.mutable_fromuser();
        from->set_uid(sender->uid);
        from->set_roleid(sender->roleId);
        from->set_rolename(sender->roleName);
        from->set_avatarurl(sender->avatarUrl);
        from->set_gender(sender->gender);
        from->set_version(sender->version);
        from->set_serverid(sender->serverId);
    }
    proto.mutable_payload()->insert(message.payload.begin(), message.payload.end());
    proto.mutable_sdkextra()->insert(message.sdkExtra.begin(), message.sdkExtra.end());
    proto.set_status(message.status);
    proto.set_prevmsgid(message.prevMsgId);
    proto.set_sequence(message.sequence);
    return proto;
}

}  // namespace vorn::chatd
