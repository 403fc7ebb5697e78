#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vorn::chat {

// The group type of a chat room or group.
enum class CsdkChatGroupType : int32_t {
    GROUP_TYPE_WORLD = 0,
    GROUP_TYPE_HALL = 1,
    GROUP_TYPE_LEAGUE = 2,
    GROUP_TYPE_GUILD = 3,
    GROUP_TYPE_TEAM = 4,
    GROUP_TYPE_LIVE = 5,
    GROUP_TYPE_RADIO = 6,
    GROUP_TYPE_CUSTOM = 7,
    GROUP_TYPE_NEARBY = 8,
    GROUP_TYPE_AREA = 9,
    GROUP_TYPE_SYSTEM = 10,
    GROUP_TYPE_CHANNEL = 11,
    GROUP_TYPE_FRIEND_LIST = 12,
    GROUP_CHAT_ROOM = 13,
};

// The channel keys of the group types.
struct CsdkChatGroupTypeDesc {
    static constexpr const char* WORLD = "world";
    static constexpr const char* LEAGUE = "league";
    static constexpr const char* GUILD = "guild";
    static constexpr const char* TEAM = "team";
    static constexpr const char* LIVE = "live";
    static constexpr const char* RADIO = "radio";
    static constexpr const char* CUSTOM = "custom";
    static constexpr const char* NEARBY = "nearby";
    static constexpr const char* AREA = "area";
    static constexpr const char* SYSTEM = "system";
    static constexpr const char* CHANNEL = "channel";
    static constexpr const char* FRIEND_LIST = "friendList";
    static constexpr const char* CHAT_ROOM = "chatroom";
};

// Tables built once on first use, read-only afterwards; any thread. A value outside the
// table is a caller error: std::out_of_range, as a map lookup of a missing key.
class CsdkChatGroupTypeUtil {
public:
    static std::string GroupChannel(CsdkChatGroupType key);
    // "world" gives GROUP_TYPE_WORLD, never GROUP_TYPE_HALL.
    static CsdkChatGroupType ChannelByKey(std::string_view key);
};

enum class CsdkChatMessageType : int32_t { Private = 0, Group = 1, Role = 2 };

class CsdkChatMessageTypeUtil {
public:
    static std::string MessageType(CsdkChatMessageType type);
    static int32_t MessageTypeCode(CsdkChatMessageType type);
};

enum class CsdkChatInitStatus : int32_t {
    Default = 0,
    PreInit = 1,
    InitFail = 2,
    InitError = 3,
    InitSuccess = 4,
};

enum class CsdkChatUserStatus : int32_t {
    Logout = 0,
    PreLogin = 1,
    Linking = 2,
    Online = 3,
    OffLine = 4,
    PreLogout = 5,
};

std::string ToString(CsdkChatGroupType v);
std::string ToString(CsdkChatMessageType v);
std::string ToString(CsdkChatInitStatus v);
std::string ToString(CsdkChatUserStatus v);

}  // namespace vorn::chat
