/*
 * Builds the client and session keys by joining text, with no check for empty parts.
 */
#include "chat/foundation/entities/CsdkChatGroupResp.h"

namespace vorn::chat {

std::string BuildChatRoomMark(const std::string& type, const std::string& customId) {
    return "ChatRoom:" + type + ":" + customId;
}

std::string CsdkChatGroupResp::Mark(CsdkChatConversationType conversationType) const {
    if (conversationType == CsdkChatConversationType::ChatRoom ||
        conversationType == CsdkChatConversationType::Group) {
        // Groups share the room prefix: type "guild" and customId "7" give "ChatRoom:guild:7" for
        // both kinds.
        return BuildChatRoomMark(type, customId);
    }
    return {};
}

std::string CsdkChatGroupResp::Marks() const {
    return BuildChatRoomMark(type, customId);
}

std::string CsdkChatGroupResp::SessionMark() const {
    return "1:" + groupId;
}

}  // namespace vorn::chat
