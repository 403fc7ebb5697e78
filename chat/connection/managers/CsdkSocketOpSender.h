#pragma once

#include "chat/connection/managers/CsdkSocketOps.h"

namespace vorn::chat {

// The socket requests of the managers as the realtime side's operation models: each request
// builds its model and sends it with the manager's sequence number; the model answers through
// its own slot or event (also when it cannot be sent). Any thread.
class CsdkSocketOpSender final : public CsdkSocketOps {
public:
    void IntoGroup(int32_t seq, const std::string& customId, const std::string& groupType,
                   const std::string& groupName) override;
    void OutGroup(int32_t seq, const std::string& customId, const std::string& groupType) override;
    void AddGroupMember(int32_t seq, const std::string& groupId, const std::string& groupType,
                        const std::vector<std::string>& uids) override;
    void RemoveGroupMember(int32_t seq, const std::string& groupId,
                           const std::string& toUid) override;
    void RoomJoin(int32_t seq, const std::string& roomId) override;
    void RoomQuit(int32_t seq, const std::string& roomId) override;
    void DelFriend(int32_t seq, const std::string& fromRoleId, const std::string& toRoleId,
                   const std::string& toUid) override;
    void CreateChatRoom(int32_t seq, const std::string& groupType,
                        const std::vector<std::string>& uids, const std::string& customId,
                        const std::string& groupName) override;
};

}  // namespace vorn::chat
