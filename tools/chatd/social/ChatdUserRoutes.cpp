/*
 * Answers lookups of users and changes to the signed-in user's own profile. A lookup finds the
 * user in ChatdState by uid or by server and role, then ChatdViews turns the record into a reply
 * as seen by the caller. The update handlers take the target uid from the login and not from the
 * request, so a caller can change just its own record. They make their changes in a callback given
 * to UpdateUser, whose result tells whether the user was known.
 */
#include "tools/chatd/social/ChatdUserRoutes.h"

#include "client/v2/dto/user/user_dto.pb.h"
#include "tools/chatd/social/ChatdSocial.h"

namespace vorn::chatd {
namespace {

namespace user = zezedu::client::v2::dto::user;

// Returns a reference to one of its arguments and copies nothing, so both must outlive the use of
// the result. With an empty serverId and a login on "s1" the lookup goes to "s1"; a request naming
// "s2" goes to "s2".
const std::string& ServerOr(const std::string& serverId, const ChatdLogin& login) {
    return serverId.empty() ? login.serverId : serverId;
}

ChatdReply UserNotFound() {
    return ChatdReply::Fail(ChatdCodes::kNotFound, "user not found");
}

}  // namespace

std::vector<ChatdRoute> ChatdUserRoutes::All(ChatdSocial& social) {
    // The handlers capture these references, which means the objects inside social and not the
    // local names. They stay valid after All returns for as long as social lives.
    ChatdState& state = social.state();
    const ChatdViews& views = social.views();
    return {
        ChatdSocial::V2<user::UserIdFindRequest, user::UserIdFindResponse>(
            "/user/uid",
            [&state](const user::UserIdFindRequest& request, const ChatdLogin& login) {
                // An empty role id is refused as a bad parameter, which keeps it apart from a role
                // that was looked up and not found.
                if (request.roleid().empty())
                    return ChatdReply::Fail(ChatdCodes::kParamsInvalid, "roleId is empty");
                auto found =
                    state.FindUserByRole(ServerOr(request.serverid(), login), request.roleid());
                if (!found) return UserNotFound();
                user::UserIdFindResponse reply;
                reply.set_uid(found->uid);
                return ChatdReply::Ok(reply);
            }),
        ChatdSocial::V2<user::UserFindRequest, user::UserFindResponse>(
            "/user/find",
            [&state, &views](const user::UserFindRequest& request, const ChatdLogin& login) {
                // A uid needs no server beside it, so the login serves here just as the viewer for
                // the relationship part of the reply.
                auto found = state.FindUser(request.uid());
                if (!found) return UserNotFound();
                user::UserFindResponse reply;
                *reply.mutable_user() = views.Complex(login.uid, *found);
                return ChatdReply::Ok(reply);
            }),
        ChatdSocial::V2<user::UserFindByRoleIdRequest, user::UserFindByRoleIdResponse>(
            "/user/role",
            [&state, &views](const user::UserFindByRoleIdRequest& request,
                             const ChatdLogin& login) {
                if (request.roleid().empty())
                    return ChatdReply::Fail(ChatdCodes::kParamsInvalid, "roleId is empty");
                auto found =
                    state.FindUserByRole(ServerOr(request.serverid(), login), request.roleid());
                if (!found) return UserNotFound();
                user::UserFindByRoleIdResponse reply;
                *reply.mutable_user() = views.Complex(login.uid, *found);
                return ChatdReply::Ok(reply);
            }),
        ChatdSocial::V2<user::UserFindListByRoleIdRequest, user::UserFindListByRoleIdResponse>(
            "/user/list/role",
            [&state, &views](const user::UserFindListByRoleIdRequest& request,
                             const ChatdLogin& login) {
                // The reply may be shorter than the request, so callers must match entries by role
                // id and not by position: three ids with one unknown give two entries. An empty
                // request gives a successful, empty list.
                user::UserFindListByRoleIdResponse reply;
                // Roles the server does not know are left out.
                for (const auto& roleId : request.roleids()) {
                    if (auto found =
                            state.FindUserByRole(ServerOr(request.serverid(), login), roleId))
                        *reply.add_list() = views.Complex(login.uid, *found);
                }
                return ChatdReply::Ok(reply);
            }),
        ChatdSocial::V2<user::UserFindListRequest, user::UserFindListResponse>(
            "/user/list",
            [&state, &views](const user::UserFindListRequest& request, const ChatdLogin& login) {
                user::UserFindListResponse reply;
                // Unknown uids are skipped without an error, and a uid named twice appears twice.
                // Entries keep the order of the request.
                for (const auto& uid : request.uids())
                    if (auto found = state.FindUser(uid))
                        *reply.add_list() = views.Complex(login.uid, *found);
                return ChatdReply::Ok(reply);
            }),
        ChatdSocial::V2<user::UserUpdateRequest, user::UserUpdateResponse>(
            "/user/profile/update",
            [&state](const user::UserUpdateRequest& request, const ChatdLogin& login) {
                // The callback captures the request by reference, which holds as long as
                // UpdateUser runs it before returning.
                const bool known = state.UpdateUser(login.uid, [&](ChatdUser& u) {
                    // An empty name or avatar means "leave as it is", so a request that sets just
                    // one of them keeps the other. This also means neither can be cleared through
                    // this path.
                    if (!request.rolename().empty()) u.roleName = request.rolename();
                    if (!request.avatarurl().empty()) u.avatarUrl = request.avatarurl();
                    u.gender = request.gender();
                    // Extras are merged: keys in the request are added or replaced, and the user's
                    // other keys stay.
                    for (const auto& [key, value] : request.profile().extra()) u.extra[key] = value;
                });
                if (!known) return UserNotFound();
                return ChatdReply::Ok(user::UserUpdateResponse());
            }),
        ChatdSocial::V2<user::UserProfileExtraUpdateRequest, user::UserProfileExtraUpdateResponse>(
            "/user/profile/extra/update",
            [&state](const user::UserProfileExtraUpdateRequest& request, const ChatdLogin& login) {
                // Merges like the profile update but touches nothing besides the extras. No key
                // can be removed here; that takes the overwrite path.
                const bool known = state.UpdateUser(login.uid, [&](ChatdUser& u) {
                    for (const auto& [key, value] : request.extra()) u.extra[key] = value;
                });
                if (!known) return UserNotFound();
                return ChatdReply::Ok(user::UserProfileExtraUpdateResponse());
            }),
        ChatdSocial::V2<user::UserProfileExtraOverwriteRequest,
                        user::UserProfileExtraOverwriteResponse>(
            "/user/profile/extra/overwrite",
            [&state](const user::UserProfileExtraOverwriteRequest& request,
                     const ChatdLogin& login) {
                const bool known = state.UpdateUser(login.uid, [&](ChatdUser& u) {
                    // Clearing first is what sets this apart from the merge. Extras {a:1, b:2}
                    // overwritten with {b:3} become {b:3}, where a merge would give {a:1, b:3}. An
                    // empty request therefore removes all extras.
                    u.extra.clear();
                    for (const auto& [key, value] : request.extra()) u.extra[key] = value;
                });
                if (!known) return UserNotFound();
                return ChatdReply::Ok(user::UserProfileExtraOverwriteResponse());
            }),
    };
}

}  // namespace vorn::chatd
