/*
 * Translates group requests into calls on the group store and turns the results back into protobuf
 * replies. A handler gets either a ChatdOutcome, which the helpers here map to a reply or a
 * refusal, or copies of groups, from which the reply is built without holding the store's lock.
 * Changes are made in the name of the logged-in uid, not of one named in the request. The find,
 * member page and counter paths do not look at the login.
 */
#include "tools/chatd/social/ChatdGroupRoutes.h"

#include <algorithm>

#include "client/v2/dto/group/group_dto.pb.h"
#include "client/v2/dto/user/user_dto.pb.h"
#include "tools/chatd/social/ChatdSocial.h"

namespace vorn::chatd {
namespace {

namespace group = zezedu::client::v2::dto::group;
namespace user = zezedu::client::v2::dto::user;

constexpr int kDefaultPageSize = 10;

ChatdReply GroupNotFound() {
    return ChatdReply::Fail(ChatdCodes::kNotFound, "group not found");
}

// Create and join have separate message types with the same getters, so one template reads both.
// It leaves uids empty, because only create lists further members and adds them itself.
template <class Req>
ChatdGroupRequest RequestOf(const Req& request) {
    ChatdGroupRequest asked;
    asked.type = request.grouptype();
    asked.customId = request.customid();
    asked.title = request.title();
    asked.iconUrl = request.iconurl();
    asked.extra.insert(request.extra().begin(), request.extra().end());
    return asked;
}

// The group is read only after the outcome is known to be ok. That relies on Create and Join
// returning a group with each ok outcome, since dereferencing an empty optional is undefined.
template <class Resp>
ChatdReply GroupReply(const std::pair<ChatdOutcome, std::optional<ChatdGroup>>& made) {
    if (!made.first.ok()) return ChatdSocial::Refused(made.first);
    Resp reply;
    *reply.mutable_group() = ChatdViews::Group(*made.second);
    return ChatdReply::Ok(reply);
}

// For calls with nothing to report beyond success: the caller passes an empty reply of the right
// type, which goes unused on a refusal.
ChatdReply Answer(const ChatdOutcome& outcome, const google::protobuf::Message& reply) {
    return outcome.ok() ? ChatdReply::Ok(reply) : ChatdSocial::Refused(outcome);
}

}  // namespace

std::vector<ChatdRoute> ChatdGroupRoutes::All(ChatdSocial& social) {
    // The handlers copy this pointer, so the ChatdSocial must outlive the returned routes.
    ChatdSocial* s = &social;
    return {
        ChatdSocial::V2<group::GroupFindRequest, group::GroupFindResponse>(
            "/group/find",
            [s](const group::GroupFindRequest& request, const ChatdLogin&) {
                auto found = s->groups().Find(request.groupid());
                if (!found) return GroupNotFound();
                group::GroupFindResponse reply;
                *reply.mutable_group() = ChatdViews::Group(*found);
                return ChatdReply::Ok(reply);
            }),
        ChatdSocial::V2<group::GroupCreateRequest, group::GroupCreateResponse>(
            "/group/create",
            [s](const group::GroupCreateRequest& request, const ChatdLogin& login) {
                ChatdGroupRequest asked = RequestOf(request);
                asked.uids.assign(request.uids().begin(), request.uids().end());
                return GroupReply<group::GroupCreateResponse>(
                    s->groups().Create(login.uid, login.serverId, asked));
            }),
        ChatdSocial::V2<group::GroupJoinRequest, group::GroupJoinResponse>(
            "/group/join",
            [s](const group::GroupJoinRequest& request, const ChatdLogin& login) {
                return GroupReply<group::GroupJoinResponse>(
                    s->groups().Join(login.uid, login.serverId, RequestOf(request)));
            }),
        ChatdSocial::V2<group::GroupQuitRequest, group::GroupQuitResponse>(
            "/group/quit",
            [s](const group::GroupQuitRequest& request, const ChatdLogin& login) {
                return Answer(s->groups().Quit(login.uid, request.groupid()),
                              group::GroupQuitResponse());
            }),
        ChatdSocial::V2<group::GroupUpdateRequest, group::GroupUpdateResponse>(
            "/group/update",
            [s](const group::GroupUpdateRequest& request, const ChatdLogin& login) {
                // Update takes a std::map, so the protobuf map is copied. Empty title or icon
                // fields leave the stored values alone.
                std::map<std::string, std::string> extra(request.extra().begin(),
                                                         request.extra().end());
                return Answer(s->groups().Update(login.uid, request.groupid(), request.title(),
                                                 request.iconurl(), extra),
                              group::GroupUpdateResponse());
            }),
        ChatdSocial::V2<group::GroupDismissRequest, group::GroupDismissResponse>(
            "/group/dismiss",
            [s](const group::GroupDismissRequest& request, const ChatdLogin& login) {
                return Answer(s->groups().Dismiss(login.uid, request.groupid()),
                              group::GroupDismissResponse());
            }),
        ChatdSocial::V2<group::GroupUserListRequest, group::GroupUserListResponse>(
            "/group/user/paging",
            [s](const group::GroupUserListRequest& request, const ChatdLogin&) {
                auto found = s->groups().Find(request.groupid());
                if (!found) return GroupNotFound();
                const int size =
                    request.page().pagesize() > 0 ? request.page().pagesize() : kDefaultPageSize;
                // A negative page number counts as page 0. The product is computed as size_t, so
                // it is not bound by the range of int. Page 2 with size 10 starts at index 20 and
                // covers 20 to 29; a start past the end gives an empty list.
                const size_t first = static_cast<size_t>(std::max(0, request.page().pageno())) *
                                     static_cast<size_t>(size);
                group::GroupUserListResponse reply;
                for (size_t i = first; i < found->members.size() && i < first + size; ++i) {
                    auto member = s->state().FindUser(found->members[i]);
                    // A member with no user record is left out and not replaced by the next one,
                    // so a page can be shorter than its size while total still counts that member.
                    if (!member) continue;
                    auto* item = reply.add_list();
                    ChatdViews::FillBase(*member, *item->mutable_base());
                    item->set_isonline(s->views().IsOnline(*member) ? 1 : 0);
                }
                reply.mutable_page()->set_total(static_cast<int32_t>(found->members.size()));
                return ChatdReply::Ok(reply);
            }),
        ChatdSocial::V2<group::GroupDataRequest, group::GroupDataResponse>(
            "/group/data",
            [s](const group::GroupDataRequest& request, const ChatdLogin&) {
                auto found = s->groups().Find(request.groupid());
                if (!found) return GroupNotFound();
                group::GroupDataResponse reply;
                reply.mutable_item()->set_groupid(found->groupId);
                reply.mutable_item()->set_usercount(static_cast<int64_t>(found->members.size()));
                // Online members are counted through their user records, so a member without one
                // counts in usercount but not here.
                int64_t online = 0;
                for (const auto& uid : found->members)
                    if (auto member = s->state().FindUser(uid))
                        online += s->views().IsOnline(*member) ? 1 : 0;
                reply.mutable_item()->set_onlinecount(online);
                return ChatdReply::Ok(reply);
            }),
        ChatdSocial::V2<user::UserGroupListRequest, user::UserGroupListResponse>(
            "/user/group/list",
            [s](const user::UserGroupListRequest&, const ChatdLogin& login) {
                user::UserGroupListResponse reply;
                // A user in no group gets an ok reply with an empty list.
                for (const auto& found : s->groups().GroupsOf(login.uid))
                    *reply.add_list()->mutable_group() = ChatdViews::Group(found);
                return ChatdReply::Ok(reply);
            }),
    };
}

}  // namespace vorn::chatd
