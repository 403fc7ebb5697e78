/*
 * Keeps one constant table that ties each request type to its reply type, API generation and URL
 * path, and answers lookups over it. A caller finds a row by the request's full protobuf name, or
 * by generation and path, and passes it to Url to get the address to call. Rows with an empty path
 * are known by name only: FindByPath never returns them and Url gives an empty text for them. The
 * table is never changed, so the functions share no mutable state.
 */
#include "chat/protocol/routes/UserMessageRoutes.h"

#include <array>

namespace vorn::chat {
namespace {

using G = UserMessageRoutes::Generation;
using Route = UserMessageRoutes::Route;

// Macros because the compiler joins only adjacent string literals: V2U "UserFindRequest" becomes
// "zezedu.client.v2.dto.user.UserFindRequest". They are undefined right after the table.
#define V2U "zezedu.client.v2.dto.user."
#define V2M "zezedu.client.v2.dto.message."
#define V2R "zezedu.client.v2.dto.relationship."
#define V3U "zezedu.client.v3beta.dto.user."
#define V3M "zezedu.client.v3beta.dto.message."
#define V3T "zezedu.client.v3beta.dto.sentiment."
#define V3S "zezedu.client.v3beta.dto.search."

// A row holds the request's full name, the reply's full name, the generation and the path below
// that generation's base. Both lookups return the first match, so a request name must occur once
// in the table, and a non-empty path once within its generation. The prefix and the generation are
// written separately and must agree, or Url would put a request under the other generation's base.
// The array's size is deduced from the rows, so adding one needs no count to be updated.
constexpr std::array kRoutes{
    // First generation: users.
    Route{V2U "UserIdFindRequest", V2U "UserIdFindResponse", G::V2, "/user/uid"},
    Route{V2U "UserFindRequest", V2U "UserFindResponse", G::V2, "/user/find"},
    Route{V2U "UserFindListRequest", V2U "UserFindListResponse", G::V2, "/user/list"},
    Route{V2U "UserFindByRoleIdRequest", V2U "UserFindByRoleIdResponse", G::V2, "/user/role"},
    Route{V2U "UserFindListByRoleIdRequest", V2U "UserFindListByRoleIdResponse", G::V2,
          "/user/list/role"},
    Route{V2U "UserStatusFindRequest", V2U "UserStatusFindResponse", G::V2, "/user/status"},
    Route{V2U "UserGroupListRequest", V2U "UserGroupListResponse", G::V2, "/user/group/list"},
    Route{V2U "UserUpdateRequest", V2U "UserUpdateResponse", G::V2, "/user/profile/update"},
    Route{V2U "UserProfileExtraUpdateRequest", V2U "UserProfileExtraUpdateResponse", G::V2,
          "/user/profile/extra/update"},
    Route{V2U "UserProfileExtraOverwriteRequest", V2U "UserProfileExtraOverwriteResponse", G::V2,
          "/user/profile/extra/overwrite"},
    Route{V2U "UserStatusUpdateRequest", V2U "UserStatusUpdateResponse", G::V2,
          "/user/status/update"},
    Route{V2U "UserAssetAddRequest", V2U "UserAssetAddResponse", G::V2, "/user/asset/add"},
    Route{V2U "UserAssetDeleteRequest", V2U "UserAssetDeleteResponse", G::V2, "/user/asset/delete"},
    Route{V2U "UserAssetListRequest", V2U "UserAssetListResponse", G::V2, "/user/asset/list"},
    Route{V2U "UserControlFindRequest", V2U "UserControlFindResponse", G::V2, "/user/control"},
    Route{V2U "UserAssetBatchDeleteRequest", V2U "UserAssetBatchDeleteResponse", G::V2, ""},
    Route{V2U "UserAssetPaginateRequest", V2U "UserAssetPaginateResponse", G::V2, ""},
    Route{V2U "UserSettingsFindRequest", V2U "UserSettingsFindResponse", G::V2, ""},
    Route{V2U "UserSettingsUpdateRequest", V2U "UserSettingsUpdateResponse", G::V2, ""},

    // First generation: messages and sessions.
    Route{V2M "MessageSendRequest", V2M "MessageSendResponse", G::V2, "/message/send"},
    Route{V2M "MessageNewRequest", V2M "MessageNewResponse", G::V2, "/message/new"},
    Route{V2M "MessageHistoryRequest", V2M "MessageHistoryResponse", G::V2, "/message/history"},
    Route{V2M "UserSessionListRequest", V2M "UserSessionListResponse", G::V2,
          "/message/session/list"},
    Route{V2M "UserSessionDeleteRequest", V2M "UserSessionDeleteResponse", G::V2,
          "/message/session/delete"},
    Route{V2M "CheckInputRequest", V2M "CheckInputResponse", G::V2, ""},
    Route{V2M "MessageRevokeRequest", V2M "MessageRevokeResponse", G::V2, ""},

    // First generation: friends and blocks.
    Route{V2R "RSFriendApplyAddRequest", V2R "RSFriendApplyAddResponse", G::V2, "/rs/friend/apply"},
    Route{V2R "RSFriendApplyListRequest", V2R "RSFriendApplyListResponse", G::V2,
          "/rs/friend/apply/list"},
    Route{V2R "RSFriendApplyAgreeRequest", V2R "RSFriendApplyAgreeResponse", G::V2,
          "/rs/friend/apply/agree"},
    Route{V2R "RSFriendApplyDisagreeRequest", V2R "RSFriendApplyDisagreeResponse", G::V2,
          "/rs/friend/apply/disagree"},
    Route{V2R "RSFriendDeleteRequest", V2R "RSFriendDeleteResponse", G::V2, "/rs/friend/delete"},
    Route{V2R "RSBlockedAddRequest", V2R "RSBlockedAddResponse", G::V2, "/rs/blocked/add"},
    Route{V2R "RSBlockedDeleteRequest", V2R "RSBlockedDeleteResponse", G::V2, "/rs/blocked/delete"},
    Route{V2R "RSFriendListRequest", V2R "RSFriendListResponse", G::V2, "/rs/friend/list"},
    Route{V2R "RSBlockedListRequest", V2R "RSBlockedListResponse", G::V2, "/rs/blocked/list"},
    Route{V2R "RSRefreshRequest", V2R "RSRefreshResponse", G::V2, "/rs/refresh"},

    // Second generation: users.
    Route{V3U "ListUserStatusRequest", V3U "ListUserStatusResponse", G::V3beta,
          "/user/status/list"},
    Route{V3U "FindUserByRoleIdRequest", V3U "FindUserByRoleIdResponse", G::V3beta, ""},
    Route{V3U "ListUserByRoleIdRequest", V3U "ListUserByRoleIdResponse", G::V3beta, ""},
    Route{V3U "UserUpdateRequest", V3U "UserUpdateResponse", G::V3beta, ""},
    Route{V3U "UserControlFindRequest", V3U "UserControlFindResponse", G::V3beta, ""},

    // Second generation: sessions and messages.
    Route{V3M "SessionSortRequest", V3M "SessionSortResponse", G::V3beta, "/message/session/sort"},
    Route{V3M "SessionListRequest", V3M "SessionListResponse", G::V3beta, "/session/list"},
    Route{V3M "SessionDeleteRequest", V3M "SessionDeleteResponse", G::V3beta, ""},
    Route{V3M "MessageTranslateRequest", V3M "MessageTranslateResponse", G::V3beta,
          "/message/translate"},
    Route{V3M "MessageDeleteRequest", V3M "MessageDeleteResponse", G::V3beta, "/message/delete"},
    Route{V3M "MessageCleanupRequest", V3M "MessageCleanupResponse", G::V3beta, "/message/cleanup"},
    Route{V3M "MessageRevokeRequest", V3M "MessageRevokeResponse", G::V3beta, "/message/revoke"},
    Route{V3M "MessageSendRequest", V3M "MessageSendResponse", G::V3beta, "/message/send"},
    Route{V3M "MessageHistoryRequest", V3M "MessageHistoryResponse", G::V3beta, "/message/history"},
    Route{V3M "MessageNewRequest", V3M "MessageNewResponse", G::V3beta, ""},

    // Second generation: text check and player report.
    Route{V3T "CheckTextRequest", V3T "CheckTextResponse", G::V3beta, "/sentiment/check/text"},
    Route{V3T "AccuseToVornSentimentRequest", V3T "AccuseToVornSentimentResponse", G::V3beta,
          "/sentiment/accuse/vorn"},

    // Second generation: user search.
    Route{V3S "SearchUserByConditionRequest", V3S "SearchUserByConditionResponse", G::V3beta, ""},
};

#undef V2U
#undef V2M
#undef V2R
#undef V3U
#undef V3M
#undef V3T
#undef V3S

}  // namespace

// The span views the static table, so it stays valid for the whole run, and its order is the order
// of the rows above.
std::span<const Route> UserMessageRoutes::All() {
    return kRoutes;
}

// Scans the table from the top. The returned pointer refers to a table row, so the caller must not
// free it. A row with an empty path is returned as well, so finding a route does not mean it has a
// URL.
const Route* UserMessageRoutes::Find(std::string_view requestFullName) {
    for (const Route& route : kRoutes) {
        // The match is exact and includes the package: "MessageSendRequest" alone finds nothing,
        // as both generations have a message of that name.
        if (route.request == requestFullName) {
            return &route;
        }
    }
    return nullptr;
}

// The reverse lookup, from a path without address or base to its row. The generation is needed
// because paths repeat: "/message/send" gives the v2 MessageSendRequest for V2 and the v3beta one
// for V3beta.
const Route* UserMessageRoutes::FindByPath(Generation generation, std::string_view path) {
    // Several rows have an empty path, so without this check an empty path for V2 would match the
    // first of them, UserAssetBatchDeleteRequest.
    if (path.empty()) {
        return nullptr;
    }
    for (const Route& route : kRoutes) {
        if (route.generation == generation && route.path == path) {
            return &route;
        }
    }
    return nullptr;
}

std::string_view UserMessageRoutes::Base(Generation generation) {
    // Everything other than V2 takes the V3beta base, so a further generation would need its own
    // branch here.
    return generation == Generation::V2 ? kV2Base : kV3betaBase;
}

// Joins service address, generation base and path as they are. No slash is added or removed
// between the parts, so a trailing slash on the address stays in the result.
std::string UserMessageRoutes::Url(std::string_view serviceAddress, const Route& route) {
    // An empty result tells the caller that the route has no URL; without this check the bare
    // address and base would look like a usable one.
    if (route.path.empty()) {
        return {};
    }
    std::string url;
    const std::string_view base = Base(route.generation);
    // Reserves the exact sum of the three lengths, so the appends below do not have to grow the
    // string.
    url.reserve(serviceAddress.size() + base.size() + route.path.size());
    url.append(serviceAddress).append(base).append(route.path);
    return url;
}

}  // namespace vorn::chat
