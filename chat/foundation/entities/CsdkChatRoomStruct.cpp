/*
 * Builds the room record and warns when one of its three identifying texts is empty.
 */
#include "chat/foundation/entities/CsdkChatRoomStruct.h"

#include "engine/core/Debug.h"

namespace vorn::chat {

CsdkChatRoomStruct::CsdkChatRoomStruct(std::string type, std::string roomId, std::string customId)
    : m_type(std::move(type)), m_roomId(std::move(roomId)), m_customId(std::move(customId)) {
    // Tests the members, since the parameters have been moved from by now. The warning prints all
    // three, so the empty one shows.
    if (m_type.empty() || m_roomId.empty() || m_customId.empty()) {
        engine::Debug::LogWarning(
            "CsdkChatRoomStruct Create function error,null ex type =" + m_type +
            " , roomId = " + m_roomId + ", customId = " + m_customId);
    }
}

}  // namespace vorn::chat
