/*
 * Turns a conversation kind into its name through a switch, with the number as the fallback.
 */
#include "chat/foundation/entities/CsdkChatConversationType.h"

namespace vorn::chat {

std::string ToString(CsdkChatConversationType type) {
    switch (type) {
        case CsdkChatConversationType::UnKnown:
            return "UnKnown";
        case CsdkChatConversationType::Single:
            return "Single";
        case CsdkChatConversationType::ChatRoom:
            return "ChatRoom";
        case CsdkChatConversationType::System:
            return "System";
        case CsdkChatConversationType::Custom:
            return "Custom";
        case CsdkChatConversationType::Group:
            return "Group";
    }
    // Reached only by a value cast from a number with no member: 7 gives "7", while 4 has already
    // returned "Group".
    return std::to_string(static_cast<int32_t>(type));
}

}  // namespace vorn::chat
