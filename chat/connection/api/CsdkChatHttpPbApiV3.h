#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorn::chat {

// The v3beta endpoints: property name and path after "/spi/v3beta".
#define VORN_CHAT_V3_ENDPOINTS(X)                     \
    X(SessionList, "/session/list")                   \
    X(Message_Send, "/message/send")                  \
    X(MessageHistory, "/message/history")             \
    X(MessageTranslate, "/message/translate")         \
    X(MessageSessionSort, "/message/session/sort")    \
    X(ChatroomFind, "/chatroom/find")                 \
    X(ChatroomAutoJoin, "/chatroom/join/auto_create") \
    X(ChatroomJoin, "/chatroom/join")                 \
    X(ChatroomQuit, "/chatroom/quit")                 \
    X(ChatroomStatus, "/chatroom/stats")              \
    X(BatchDeleteFriend, "/rs/friend/batch/delete")   \
    X(BatchGetUserStatus, "/user/status/list")        \
    X(FriendInfoUpdate, "/rs/friend/update")          \
    X(FriendApplyApi, "/rs/friend/apply")             \
    X(AgreeFriendApplyApi, "/rs/friend/apply/agree")  \
    X(DeleteFriendApi, "/rs/friend/delete")           \
    X(BlockedAddApi, "/rs/blocked/add")               \
    X(BlockedDeleteApi, "/rs/blocked/delete")         \
    X(CheckTextApi, "/sentiment/check/text")          \
    X(ReportToVornApi, "/sentiment/accuse/vorn")      \
    X(InfoToVornApi, "/message/cleanup")              \
    X(InfoToAllVornApi, "/message/delete")            \
    X(InfoToRevokeApi, "/message/revoke")

// The full URLs of the newer generation's protobuf interface on one service address. Every URL
// is built in the constructor, so any thread may read any of them at any time.
class CsdkChatHttpPbApiV3 {
public:
    static constexpr std::string_view kBase = "/spi/v3beta";

    explicit CsdkChatHttpPbApiV3(std::string httpUrl);

    const std::string& HttpUrl() const { return m_HttpUrl; }
    // The v3beta base: the address and "/spi/v3beta".
    const std::string& httpUrl() const { return m_httpUrl; }

#define VORN_CHAT_GETTER(name, path) \
    const std::string& name() const { return m_urls[static_cast<size_t>(Endpoint::name)]; }
    VORN_CHAT_V3_ENDPOINTS(VORN_CHAT_GETTER)
#undef VORN_CHAT_GETTER

    // Every endpoint: property name and URL, in the table's order.
    std::vector<std::pair<std::string_view, std::string>> Entries() const;

private:
    enum class Endpoint : size_t {
#define VORN_CHAT_ENUM(name, path) name,
        VORN_CHAT_V3_ENDPOINTS(VORN_CHAT_ENUM)
#undef VORN_CHAT_ENUM
            Count
    };

    std::string m_HttpUrl;
    std::string m_httpUrl;
    std::array<std::string, static_cast<size_t>(Endpoint::Count)> m_urls;
};

}  // namespace vorn::chat
