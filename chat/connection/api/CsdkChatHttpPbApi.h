#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorn::chat {

// The v2 endpoints: property name and path after "/spi/v2".
#define VORN_CHAT_V2_ENDPOINTS(X)                            \
    X(SysConfig, "/sys/config")                              \
    X(ListMenu, "/product/menus")                            \
    X(ListChannels, "/product/channels")                     \
    X(AuthLogin, "/auth/role/login")                         \
    X(MessageSend, "/message/send")                          \
    X(MessageNew, "/message/new")                            \
    X(MessageHistory, "/message/history")                    \
    X(MessageSessionList, "/message/session/list")           \
    X(UserConversionDelete, "/message/session/delete")       \
    X(MessageSessionSort, "/message/session/sort")           \
    X(User_FindUidByRoleId, "/user/uid")                     \
    X(User_FindUserById, "/user/find")                       \
    X(User_ListUser, "/user/list")                           \
    X(User_FindUserByRoleId, "/user/role")                   \
    X(User_ListUserByRoleId, "/user/list/role")              \
    X(User_FindUserStatus, "/user/status")                   \
    X(User_ListUserAsset, "/user/asset/list")                \
    X(User_FindUserControl, "/user/control")                 \
    X(User_UpdateUser, "/user/profile/update")               \
    X(User_ExtraUpdate, "/user/profile/extra/update")        \
    X(User_ExtraOverWrite, "/user/profile/extra/overwrite")  \
    X(User_UpdateUserStatus, "/user/status/update")          \
    X(User_AddAsset, "/user/asset/add")                      \
    X(User_DeleteAsset, "/user/asset/delete")                \
    X(Search_UserSearch, "/search/user/list")                \
    X(Search_UserRec, "/search/user/rec")                    \
    X(Search_UserNearby, "/search/user/nearby")              \
    X(ConditionSearchUser, "/search/user/list/bycondition")  \
    X(fs_AddFriendApply, "/rs/friend/apply")                 \
    X(fs_AgreeFriendApply, "/rs/friend/apply/agree")         \
    X(fs_DisagreeFriendApply, "/rs/friend/apply/disagree")   \
    X(fs_ListFriendApply, "/rs/friend/apply/list")           \
    X(fs_DeleteFriend, "/rs/friend/delete")                  \
    X(fs_AddBlocked, "/rs/blocked/add")                      \
    X(fs_DeleteBlocked, "/rs/blocked/delete")                \
    X(fs_RefreshRs, "/rs/refresh")                           \
    X(fs_ListFriend, "/rs/friend/list")                      \
    X(fs_ListBlocked, "/rs/blocked/list")                    \
    X(channel_FindChannelById, "/channel/find")              \
    X(ChatRoom_FindGroupById, "/group/find")                 \
    X(ChatRoom_UpdateGroup, "/group/update")                 \
    X(ChatRoom_PaginateQueryGroupUser, "/group/user/paging") \
    X(ChatRoom_CreateGroup, "/group/create")                 \
    X(ChatRoom_JoinGroup, "/group/join")                     \
    X(ChatRoom_QuitGroup, "/group/quit")                     \
    X(ChatRoom_QuitGroupByCustomId, "/group/quit/custom")    \
    X(ChatRoom_DismissGroup, "/group/dismiss")               \
    X(ChatRoom_RemoveGroupUser, "/group/user/remove")        \
    X(ChatRoom_AddGroupJoinApply, "/group/join/apply")       \
    X(ChatRoom_AgreeGroupJoin, "/group/join/agree")          \
    X(ChatRoom_InviteGroup, "/group/invite")                 \
    X(ChatRoom_AgreeGroupInvite, "/group/invite/agree")      \
    X(ChatRoom_GroupData, "/group/data")                     \
    X(Group_GroupList, "/user/group/list")                   \
    X(CheckAuthCode, "/auth/login/code")

// The full URLs of the first generation's protobuf interface on one service address, plus the
// auth-code request (outside the v2 base) and the log report (on the log tracer's address).
// Every URL is built in the constructor, so any thread may read any of them at any time.
class CsdkChatHttpPbApi {
public:
    static constexpr std::string_view kBase = "/spi/v2";
    static constexpr std::string_view kAuthCodePath = "/ext/spi/v2/auth/login/role";
    static constexpr std::string_view kLogTracerPath = "/logtracer";
    static constexpr std::string_view kLogReportPath = "/api/client/v1/log/report";

    // The address as the game gives it; its pieces are joined without adding or removing a
    // slash. The log-report URL comes from the log tracer setting at this moment.
    explicit CsdkChatHttpPbApi(std::string httpUrl);

    const std::string& HttpUrl() const { return m_HttpUrl; }
    // The v2 base: the address and "/spi/v2".
    const std::string& httpUrl() const { return m_httpUrl; }
    const std::string& httpUrlForReportLog() const { return m_httpUrlForReportLog; }

#define VORN_CHAT_GETTER(name, path) \
    const std::string& name() const { return m_urls[static_cast<size_t>(Endpoint::name)]; }
    VORN_CHAT_V2_ENDPOINTS(VORN_CHAT_GETTER)
#undef VORN_CHAT_GETTER

    // The service address and "/ext/spi/v2/auth/login/role".
    const std::string& RequestOutAuthCODE() const { return m_requestOutAuthCode; }
    const std::string& ReportLogToServer() const { return m_httpUrlForReportLog; }

    // Every v2 endpoint: property name and URL, in the table's order.
    std::vector<std::pair<std::string_view, std::string>> Entries() const;

private:
    enum class Endpoint : size_t {
#define VORN_CHAT_ENUM(name, path) name,
        VORN_CHAT_V2_ENDPOINTS(VORN_CHAT_ENUM)
#undef VORN_CHAT_ENUM
            Count
    };

    std::string m_HttpUrl;
    std::string m_httpUrl;
    std::string m_httpUrlForReportLog;
    std::string m_requestOutAuthCode;
    std::array<std::string, static_cast<size_t>(Endpoint::Count)> m_urls;
};

}  // namespace vorn::chat
