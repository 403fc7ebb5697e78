/*
 * Joins a stored service address with a fixed path each time an endpoint's URL is asked for. One
 * macro list pairs names with paths, and the class expands it into a getter per row, so adding a
 * row adds its getter. No result is cached. The getters only read the stored address, so threads
 * may call them together as long as none assigns to or moves the object.
 */
#pragma once

#include <string>

namespace vorn::chat {

// The JSON endpoints: property name and path after the service address.
#define VORN_CHAT_JSON_ENDPOINTS(X)                           \
    X(SysConfig, "/api/sys/config")                           \
    X(AuthLogin, "/api/auth/roleLogin")                       \
    X(UserProfile, "/api/user/profile")                       \
    X(UserProfileUpdate, "/api/user/profile/update")          \
    X(UidByRoleId, "/api/user/uid")                           \
    X(SearchFriendList, "/api/user/search")                   \
    X(BlockFriendList, "/api/user/blocked/list")              \
    X(FriendsList, "/api/user/friends")                       \
    X(FriendRefresh, "/api/user/friend/refresh")              \
    X(UserGroups, "/api/user/groups")                         \
    X(MessageSessionList, "/api/message/session/list")        \
    X(GroupCreate, "/api/group/create")                       \
    X(GroupFind, "/api/group/find")                           \
    X(GroupJoin, "/api/group/join")                           \
    X(GroupQuit, "/api/group/quit")                           \
    X(GroupMemberList, "/api/group/users")                    \
    X(GroupMemberListPaging, "/api/group/users/paging")       \
    X(GroupUpdate, "/api/group/update")                       \
    X(RsFriendApplyList, "/api/rs/friend/apply/list")         \
    X(RsFriendApply, "/api/rs/friend/apply")                  \
    X(RsFriendAgree, "/api/rs/friend/agree")                  \
    X(RsFriendAgreeBatch, "/api/rs/friend/agree/batch")       \
    X(RsFriendDisAgree, "/api/rs/friend/disagree")            \
    X(RsFriendDisAgreeBatch, "/api/rs/friend/disagree/batch") \
    X(RsFriendBlockedAdd, "/api/rs/blocked/add")              \
    X(RsFriendBlockedDelete, "/api/rs/blocked/delete")        \
    X(RsFriendDelete, "/api/rs/friend/delete")                \
    X(MessageSend, "/api/message/send")                       \
    X(MessageNew, "/api/message/new")                         \
    X(MessageHistory, "/api/message/history")

// The older JSON endpoints of the chat service on one address. Nothing in the SDK makes one
// (the connection configuration's slot for it stays empty); it stays for the game code.
class CsdkChatHttpApi {
public:
    // The address is kept unchecked: "host/" makes SysConfig() return "host//api/sys/config", and
    // an empty address leaves just the path.
    explicit CsdkChatHttpApi(std::string httpUrl) : m_httpUrl(std::move(httpUrl)) {}

// Returns by value because the joined string is a temporary, so a reference to it would dangle.
#define VORN_CHAT_GETTER(name, path) \
    std::string name() const { return m_httpUrl + path; }
    // Two rows with the same name would not compile, though two may share a path.
    VORN_CHAT_JSON_ENDPOINTS(VORN_CHAT_GETTER)
#undef VORN_CHAT_GETTER

private:
    std::string m_httpUrl;
};

}  // namespace vorn::chat
