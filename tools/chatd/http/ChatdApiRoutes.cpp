/*
 * Builds the table of paths the service knows, tying each to its request and response messages,
 * its API generation and the access it needs. Most entries stop there; the three sign-in entries
 * also bring a handler. These handlers work on the state that comes with the call and turn the
 * resulting user into one common auth response. A client can get a token at once through the role
 * login, or first ask for an auth code and hand that in at the code login to get its token.
 */
#include "tools/chatd/http/ChatdApiRoutes.h"

#include <string>

#include "client/v2/dto/auth/auth_dto.pb.h"
#include "client/v2/dto/group/group_dto.pb.h"
#include "client/v2/dto/message/message_dto.pb.h"
#include "client/v2/dto/product/product_dto.pb.h"
#include "client/v2/dto/relationship/relationship_dto.pb.h"
#include "client/v2/dto/search/search.pb.h"
#include "client/v2/dto/user/user_dto.pb.h"
#include "client/v3beta/dto/group/chatroom_dto.pb.h"
#include "client/v3beta/dto/message/message_dto.pb.h"
#include "client/v3beta/dto/message/session_dto.pb.h"
#include "client/v3beta/dto/product/product_dto.pb.h"
#include "client/v3beta/dto/relationship/relationship_dto.pb.h"
#include "client/v3beta/dto/sentiment/sentiment_dto.pb.h"
#include "client/v3beta/dto/user/user_dto.pb.h"
#include "tools/chatd/http/ChatdHttpServer.h"

namespace vorn::chatd {
namespace {

namespace v2 = zezedu::client::v2::dto;
namespace v3 = zezedu::client::v3beta::dto;
using G = ChatdRoute::Generation;
using A = ChatdRoute::Access;

// The path is appended as it is, with no separator put in, so it has to begin with its own slash.
std::string V2(const char* path) {
    return std::string(ChatdHttpServer::kV2Base) + path;
}
// The same short path can stand under both bases: "/message/send" is listed once through V2 and
// once through V3, and the base alone keeps the two full paths apart.
std::string V3(const char* path) {
    return std::string(ChatdHttpServer::kV3Base) + path;
}

// Describes a first-generation route without a handler. Access defaults to LoggedIn, so an entry
// that says nothing about it is closed to callers without a login; an open one has to name
// A::Open. Nothing here ties the message types to the generation, so the entry itself has to take
// them from the v2 namespace.
template <class Req, class Resp>
ChatdRoute R2(const char* path, A access = A::LoggedIn) {
    return ChatdRoute::Of<Req, Resp>(V2(path), G::V2, access);
}
// The newer generation has no access parameter: what is listed through this helper needs a login,
// and an open route would have to call ChatdRoute::Of directly. Several message names, such as
// MessageSendRequest, exist in both generations, so the v3 prefix in an entry matters.
template <class Req, class Resp>
ChatdRoute R3(const char* path) {
    return ChatdRoute::Of<Req, Resp>(V3(path), G::V3beta, A::LoggedIn);
}

// Moves the wire message into the state's own login type, so that the state's calls need not know
// the protobuf classes. It checks nothing; both handlers that use it run CheckRole on the request
// first.
ChatdRoleLogin RoleLoginOf(const v2::auth::RoleLoginRequest& request) {
    ChatdRoleLogin login;
    login.serverId = request.serverid();
    login.roleId = request.roleid();
    login.roleName = request.rolename();
    login.avatarUrl = request.avatarurl();
    login.gender = request.gender();
    // Copied pair by pair through iterators, which does not need both sides to be the same map
    // type.
    login.extra.insert(request.extra().begin(), request.extra().end());
    return login;
}

// Builds the answer shared by the three sign-in routes. The token argument is whatever the route
// hands out: a login token for the two logins, but the auth code for the route that issues codes,
// so the reply's token field does not always hold a login token.
v2::auth::AuthResponse AuthReplyOf(const ChatdUser& user, const std::string& token) {
    v2::auth::AuthResponse reply;
    reply.set_uid(user.uid);
    reply.set_token(token);
    // The mutable_ calls create the nested messages on first use and return pointers into reply,
    // which owns them. The pointers are therefore used only here, before reply is returned.
    auto* base = reply.mutable_user()->mutable_base();
    base->set_uid(user.uid);
    base->set_createtime(user.createTime);
    base->set_productid(user.productId);
    base->set_serverid(user.serverId);
    base->set_roleid(user.roleId);
    base->set_rolename(user.roleName);
    base->set_gender(user.gender);
    base->set_avatarurl(user.avatarUrl);
    base->set_version(user.version);
    // Asking for the mutable profile makes it present in the reply even when the user has no extra
    // pairs, so a reader then finds a profile with an empty map rather than no profile.
    auto* extra = reply.mutable_user()->mutable_profile()->mutable_extra();
    extra->insert(user.extra.begin(), user.extra.end());
    return reply;
}

// Returns the refusal to send, or nothing when the request may go on. The role id is looked at
// first, so a request with both ids empty is told about roleId only. Both cases share code 2002
// and differ in their message. The other fields, such as the role name, may be empty.
std::optional<ChatdReply> CheckRole(const v2::auth::RoleLoginRequest& request) {
    if (request.roleid().empty()) return ChatdReply::Fail(2002, "roleId is empty");
    if (request.serverid().empty()) return ChatdReply::Fail(2002, "serverId is empty");
    return std::nullopt;
}

}  // namespace

// Each call builds a new table, which the caller owns. The handlers capture nothing and reach the
// state through the ChatdCall they are given, so the table can be made before any service exists
// and is not tied to one. To add a route, list its path with the message pair of the same
// generation; a handler can be passed as the last argument of ChatdRoute::Of, as the sign-in
// entries do.
std::vector<ChatdRoute> ChatdApiRoutes::All() {
    // The vector copies its elements out of the braced list, so a ChatdRoute, including the
    // handler it holds, has to stay copyable.
    std::vector<ChatdRoute> routes = {
        // Product and authentication: open to every signed request.
        R2<v2::product::ProductConfigRequest, v2::product::ProductConfigResponse>("/sys/config",
                                                                                  A::Open),
        R2<v2::product::ProductMenuListRequest, v2::product::ProductMenuListResponse>(
            "/product/menus", A::Open),
        R2<v2::product::ProductChannelListRequest, v2::product::ProductChannelListResponse>(
            "/product/channels", A::Open),
        ChatdRoute::Of<v2::auth::RoleLoginRequest, v2::auth::AuthResponse>(
            V2("/auth/role/login"), G::V2, A::Open,
            [](const v2::auth::RoleLoginRequest& request, const ChatdCall& call) {
                // The check comes before the state is touched, so a request without a role id or
                // server id signs nobody in.
                if (auto refused = CheckRole(request)) return *refused;
                // The state answers with the user and the login together, and the reply needs
                // both: the user fills the profile part and the login gives the token.
                auto [user, login] = call.state.LoginRole(RoleLoginOf(request));
                return ChatdReply::Ok(AuthReplyOf(user, login.token));
            }),
        ChatdRoute::Of<v2::auth::AuthCodeLoginRequest, v2::auth::AuthResponse>(
            V2("/auth/login/code"), G::V2, A::Open,
            [](const v2::auth::AuthCodeLoginRequest& request, const ChatdCall& call) {
                // This request carries only a code, so there is no role to check. The user in the
                // reply comes from the state, not from what the client sent.
                auto signedIn = call.state.LoginByAuthCode(request.authcode());
                // Whatever the reason the state has for giving no login, the client gets this one
                // answer. Its code 2001 differs from the 2002 of an incomplete role, so a client
                // can tell a refused code from a badly filled request.
                if (!signedIn) return ChatdReply::Fail(2001, "the auth code is not valid");
                return ChatdReply::Ok(AuthReplyOf(signedIn->first, signedIn->second.token));
            }),
        ChatdRoute::Of<v2::auth::RoleLoginRequest, v2::auth::AuthResponse>(
            std::string(ChatdHttpServer::kAuthCodePath), G::V2, A::Open,
            [](const v2::auth::RoleLoginRequest& request, const ChatdCall& call) {
                // This route reads the same request as the role login and so refuses the same
                // incomplete roles. Its path constant is used whole, without the V2 helper,
                // although the route counts as first generation.
                if (auto refused = CheckRole(request)) return *refused;
                // Here the second value is the code itself, not a login with a token inside. No
                // login token is handed out at this point; the client gets one by sending the code
                // to "/auth/login/code".
                auto [user, code] = call.state.IssueAuthCode(RoleLoginOf(request));
                return ChatdReply::Ok(AuthReplyOf(user, code));
            }),

        // First generation: messages and sessions.
        R2<v2::message::MessageSendRequest, v2::message::MessageSendResponse>("/message/send"),
        R2<v2::message::MessageNewRequest, v2::message::MessageNewResponse>("/message/new"),
        R2<v2::message::MessageHistoryRequest, v2::message::MessageHistoryResponse>(
            "/message/history"),
        R2<v2::message::UserSessionListRequest, v2::message::UserSessionListResponse>(
            "/message/session/list"),
        R2<v2::message::UserSessionDeleteRequest, v2::message::UserSessionDeleteResponse>(
            "/message/session/delete"),
        // No request type of its own in this generation: the envelope is all it reads.
        R2<v2::product::ProductConfigRequest, v2::message::UserSessionDeleteResponse>(
            "/message/session/sort"),

        // First generation: users.
        R2<v2::user::UserIdFindRequest, v2::user::UserIdFindResponse>("/user/uid"),
        R2<v2::user::UserFindRequest, v2::user::UserFindResponse>("/user/find"),
        R2<v2::user::UserFindListRequest, v2::user::UserFindListResponse>("/user/list"),
        R2<v2::user::UserFindByRoleIdRequest, v2::user::UserFindByRoleIdResponse>("/user/role"),
        R2<v2::user::UserFindListByRoleIdRequest, v2::user::UserFindListByRoleIdResponse>(
            "/user/list/role"),
        R2<v2::user::UserStatusFindRequest, v2::user::UserStatusFindResponse>("/user/status"),
        R2<v2::user::UserAssetListRequest, v2::user::UserAssetListResponse>("/user/asset/list"),
        R2<v2::user::UserControlFindRequest, v2::user::UserControlFindResponse>("/user/control"),
        R2<v2::user::UserUpdateRequest, v2::user::UserUpdateResponse>("/user/profile/update"),
        R2<v2::user::UserProfileExtraUpdateRequest, v2::user::UserProfileExtraUpdateResponse>(
            "/user/profile/extra/update"),
        R2<v2::user::UserProfileExtraOverwriteRequest, v2::user::UserProfileExtraOverwriteResponse>(
            "/user/profile/extra/overwrite"),
        R2<v2::user::UserStatusUpdateRequest, v2::user::UserStatusUpdateResponse>(
            "/user/status/update"),
        R2<v2::user::UserAssetAddRequest, v2::user::UserAssetAddResponse>("/user/asset/add"),
        R2<v2::user::UserAssetDeleteRequest, v2::user::UserAssetDeleteResponse>(
            "/user/asset/delete"),
        R2<v2::user::UserGroupListRequest, v2::user::UserGroupListResponse>("/user/group/list"),

        // First generation: search.
        R2<v2::search::SearchUserRequest, v2::search::SearchUserResponse>("/search/user/list"),
        R2<v2::search::UserRecRequest, v2::search::UserRecResponse>("/search/user/rec"),
        R2<v2::search::NearbyUserRequest, v2::search::NearbyUserResponse>("/search/user/nearby"),
        R2<v2::search::SearchUserByConditionRequest, v2::search::SearchUserByConditionResponse>(
            "/search/user/list/bycondition"),

        // First generation: friends and blocks.
        R2<v2::relationship::RSFriendApplyAddRequest, v2::relationship::RSFriendApplyAddResponse>(
            "/rs/friend/apply"),
        R2<v2::relationship::RSFriendApplyAgreeRequest,
           v2::relationship::RSFriendApplyAgreeResponse>("/rs/friend/apply/agree"),
        R2<v2::relationship::RSFriendApplyDisagreeRequest,
           v2::relationship::RSFriendApplyDisagreeResponse>("/rs/friend/apply/disagree"),
        R2<v2::relationship::RSFriendApplyListRequest, v2::relationship::RSFriendApplyListResponse>(
            "/rs/friend/apply/list"),
        R2<v2::relationship::RSFriendDeleteRequest, v2::relationship::RSFriendDeleteResponse>(
            "/rs/friend/delete"),
        R2<v2::relationship::RSBlockedAddRequest, v2::relationship::RSBlockedAddResponse>(
            "/rs/blocked/add"),
        R2<v2::relationship::RSBlockedDeleteRequest, v2::relationship::RSBlockedDeleteResponse>(
            "/rs/blocked/delete"),
        R2<v2::relationship::RSRefreshRequest, v2::relationship::RSRefreshResponse>("/rs/refresh"),
        R2<v2::relationship::RSFriendListRequest, v2::relationship::RSFriendListResponse>(
            "/rs/friend/list"),
        R2<v2::relationship::RSBlockedListRequest, v2::relationship::RSBlockedListResponse>(
            "/rs/blocked/list"),

        // First generation: channels (no request of their own) and groups.
        R2<v2::product::ProductConfigRequest, v2::group::GroupFindResponse>("/channel/find"),
        R2<v2::group::GroupFindRequest, v2::group::GroupFindResponse>("/group/find"),
        R2<v2::group::GroupUpdateRequest, v2::group::GroupUpdateResponse>("/group/update"),
        R2<v2::group::GroupUserListRequest, v2::group::GroupUserListResponse>("/group/user/paging"),
        R2<v2::group::GroupCreateRequest, v2::group::GroupCreateResponse>("/group/create"),
        R2<v2::group::GroupJoinRequest, v2::group::GroupJoinResponse>("/group/join"),
        R2<v2::group::GroupQuitRequest, v2::group::GroupQuitResponse>("/group/quit"),
        R2<v2::group::GroupQuitByCustomIdRequest, v2::group::GroupQuitResponse>(
            "/group/quit/custom"),
        R2<v2::group::GroupDismissRequest, v2::group::GroupDismissResponse>("/group/dismiss"),
        R2<v2::group::GroupUserRemoveRequest, v2::group::GroupUserRemoveResponse>(
            "/group/user/remove"),
        R2<v2::group::GroupJoinApplyRequest, v2::group::GroupJoinApplyResponse>(
            "/group/join/apply"),
        R2<v2::group::GroupJoinAgreeRequest, v2::group::GroupJoinAgreeResponse>(
            "/group/join/agree"),
        R2<v2::group::GroupInviteRequest, v2::group::GroupInviteResponse>("/group/invite"),
        R2<v2::group::GroupInviteAgreeRequest, v2::group::GroupInviteAgreeResponse>(
            "/group/invite/agree"),
        R2<v2::group::GroupDataRequest, v2::group::GroupDataResponse>("/group/data"),

        // Newer generation.
        R3<v3::message::SessionListRequest, v3::message::SessionListResponse>("/session/list"),
        R3<v3::message::MessageSendRequest, v3::message::MessageSendResponse>("/message/send"),
        R3<v3::message::MessageHistoryRequest, v3::message::MessageHistoryResponse>(
            "/message/history"),
        R3<v3::message::MessageTranslateRequest, v3::message::MessageTranslateResponse>(
            "/message/translate"),
        R3<v3::message::SessionSortRequest, v3::message::SessionSortResponse>(
            "/message/session/sort"),
        R3<v3::message::MessageDeleteRequest, v3::message::MessageDeleteResponse>(
            "/message/delete"),
        R3<v3::message::MessageCleanupRequest, v3::message::MessageCleanupResponse>(
            "/message/cleanup"),
        R3<v3::message::MessageRevokeRequest, v3::message::MessageRevokeResponse>(
            "/message/revoke"),
        R3<v3::group::ChatRoomFindRequest, v3::group::ChatRoomFindResponse>("/chatroom/find"),
        R3<v3::group::ChatRoomJoinAutoCreateRequest, v3::group::ChatRoomJoinAutoCreateResponse>(
            "/chatroom/join/auto_create"),
        R3<v3::group::ChatRoomJoinRequest, v3::group::ChatRoomJoinResponse>("/chatroom/join"),
        R3<v3::group::ChatRoomQuitRequest, v3::group::ChatRoomQuitResponse>("/chatroom/quit"),
        R3<v3::group::ChatRoomStatsDataRequest, v3::group::ChatRoomStatsDataResponse>(
            "/chatroom/stats"),
        R3<v3::relationship::FriendBatchDeleteRequest, v3::relationship::FriendBatchDeleteResponse>(
            "/rs/friend/batch/delete"),
        R3<v3::user::ListUserStatusRequest, v3::user::ListUserStatusResponse>("/user/status/list"),
        R3<v3::relationship::FriendUpdateRequest, v3::relationship::FriendUpdateResponse>(
            "/rs/friend/update"),
        R3<v3::relationship::FriendApplyRequest, v3::relationship::FriendApplyResponse>(
            "/rs/friend/apply"),
        R3<v3::relationship::RSFriendApplyAgreeRequest,
           v3::relationship::RSFriendApplyAgreeResponse>("/rs/friend/apply/agree"),
        R3<v3::relationship::FriendDeleteRequest, v3::relationship::FriendDeleteResponse>(
            "/rs/friend/delete"),
        R3<v3::relationship::BlockedAddRequest, v3::relationship::BlockedAddResponse>(
            "/rs/blocked/add"),
        R3<v3::relationship::BlockedDeleteRequest, v3::relationship::BlockedDeleteResponse>(
            "/rs/blocked/delete"),
        R3<v3::sentiment::CheckTextRequest, v3::sentiment::CheckTextResponse>(
            "/sentiment/check/text"),
        R3<v3::sentiment::AccuseToVornSentimentRequest,
           v3::sentiment::AccuseToVornSentimentResponse>("/sentiment/accuse/vorn"),
    };
    return routes;
}

}  // namespace vorn::chatd
