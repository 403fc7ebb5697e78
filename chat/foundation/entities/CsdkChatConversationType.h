#pragma once

#include <cstdint>
#include <string>

namespace vorn::chat {

// The kind of a conversation. Its wire codes are CsdkChatConversationTypeUtil's.
enum class CsdkChatConversationType : int32_t {
    UnKnown = -99,
    Single = 0,
    ChatRoom = 1,
    System = 2,
    Custom = 3,
    Group = 4,
};

// The member's name; a value that is no member gives its number.
std::string ToString(CsdkChatConversationType type);

}  // namespace vorn::chat
