#pragma once

#include <cstdint>
#include <string>

namespace vorn::chat {

// The room of a chat-room or custom conversation.
class CsdkChatRoomStruct {
public:
    // A null or empty part is reported on the console; the record is built all the same.
    CsdkChatRoomStruct(std::string type, std::string roomId, std::string customId);

    // The channel key of the room's group type.
    const std::string& Type() const { return m_type; }
    // Server group id of the room.
    const std::string& RoomId() const { return m_roomId; }
    // The game's own id of the room.
    const std::string& CustomId() const { return m_customId; }
    // ServerId + CustomId, without separator.
    std::string Mask() const { return ServerId + m_customId; }

    std::string ProductId;
    std::string ServerId;
    std::string Owner;
    std::string Title;
    std::string iconUrl;
    int64_t MaxNum = 0;

private:
    std::string m_type;
    std::string m_roomId;
    std::string m_customId;
};

}  // namespace vorn::chat
