/*
 * Turns each socket request into one operation model: it makes the model, copies the arguments
 * into it and calls Send with the caller's sequence number. The fields must be complete before
 * Send, since the model's JSON body is made from them. Nothing is returned or kept here, so the
 * outcome is seen only through the model's own slot or event. Arguments are passed on unchecked,
 * empty ones included.
 */
#include "chat/connection/managers/CsdkSocketOpSender.h"

#include <memory>

#include "chat/connection/models/AddGroupMember.h"
#include "chat/connection/models/CreateChatRoomOpModel.h"
#include "chat/connection/models/DelFriendOpModel.h"
#include "chat/connection/models/IntoGroup.h"
#include "chat/connection/models/OutGroupSocket.h"
#include "chat/connection/models/RemoveGroupMember.h"
#include "chat/connection/models/RoomJoinModel.h"
#include "chat/connection/models/RoomQuitModel.h"

namespace vorn::chat {

void CsdkSocketOpSender::IntoGroup(int32_t seq, const std::string& customId,
                                   const std::string& groupType, const std::string& groupName) {
    // Inside this method the plain name IntoGroup means the method itself, so the model class
    // needs the chat:: prefix. The constructor takes no group name, which is why it is set
    // separately.
    auto model = std::make_shared<chat::IntoGroup>(customId, groupType);
    model->groupName = groupName;
    model->Send(seq);
}

void CsdkSocketOpSender::OutGroup(int32_t seq, const std::string& customId,
                                  const std::string& groupType) {
    // The constructor takes both values, so the model can be sent without a local; its class name
    // differs from the method's and needs no prefix.
    std::make_shared<OutGroupSocket>(customId, groupType)->Send(seq);
}

void CsdkSocketOpSender::AddGroupMember(int32_t seq, const std::string& groupId,
                                        const std::string& groupType,
                                        const std::vector<std::string>& uids) {
    // The prefix again picks the model class over the method of the same name.
    auto model = std::make_shared<chat::AddGroupMember>();
    model->groupId = groupId;
    model->groupType = groupType;
    model->uids = uids;
    model->Send(seq);
}

void CsdkSocketOpSender::RemoveGroupMember(int32_t seq, const std::string& groupId,
                                           const std::string& toUid) {
    // Removes one user per request, unlike AddGroupMember, which carries a list of uids.
    auto model = std::make_shared<chat::RemoveGroupMember>();
    model->groupId = groupId;
    model->toUid = toUid;
    model->Send(seq);
}

void CsdkSocketOpSender::RoomJoin(int32_t seq, const std::string& roomId) {
    std::make_shared<RoomJoinModel>(roomId)->Send(seq);
}

void CsdkSocketOpSender::RoomQuit(int32_t seq, const std::string& roomId) {
    std::make_shared<RoomQuitModel>(roomId)->Send(seq);
}

void CsdkSocketOpSender::DelFriend(int32_t seq, const std::string& fromRoleId,
                                   const std::string& toRoleId, const std::string& toUid) {
    auto model = std::make_shared<DelFriendOpModel>();
    model->fromRoleId = fromRoleId;
    model->toRoleId = toRoleId;
    model->toUid = toUid;
    model->Send(seq);
}

void CsdkSocketOpSender::CreateChatRoom(int32_t seq, const std::string& groupType,
                                        const std::vector<std::string>& uids,
                                        const std::string& customId, const std::string& groupName) {
    // The fields are set by name, so the differing order of the method's parameters and the
    // model's members does not matter.
    auto model = std::make_shared<CreateChatRoomOpModel>();
    model->groupType = groupType;
    model->customId = customId;
    model->uids = uids;
    model->groupName = groupName;
    model->Send(seq);
}

}  // namespace vorn::chat
