#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vorn::chat {

// The socket requests the group and relationship managers make, each with the sequence
// number the manager picked: what the realtime side's operation models send (and drop while
// the socket login has not passed); their replies are the models' own. The managers take the
// one the connection service gives them.
class CsdkSocketOps {
public:
    virtual ~CsdkSocketOps() = default;

    virtual void IntoGroup(int32_t seq, const std::string& customId, const std::string& groupType,
                           const std::string& groupName) = 0;
    virtual void OutGroup(int32_t seq, const std::string& customId,
                          const std::string& groupType) = 0;
    virtual void AddGroupMember(int32_t seq, const std::string& groupId,
                                const std::string& groupType,
                                const std::vector<std::string>& uids) = 0;
    virtual void RemoveGroupMember(int32_t seq, const std::string& groupId,
                                   const std::string& toUid) = 0;
    virtual void RoomJoin(int32_t seq, const std::string& roomId) = 0;
    virtual void RoomQuit(int32_t seq, const std::string& roomId) = 0;
    virtual void DelFriend(int32_t seq, const std::string& fromRoleId, const std::string& toRoleId,
                           const std::string& toUid) = 0;
    virtual void CreateChatRoom(int32_t seq, const std::string& groupType,
                                const std::vector<std::string>& uids, const std::string& customId,
                                const std::string& groupName) = 0;
};

}  // namespace vorn::chat
