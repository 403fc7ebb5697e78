#pragma once

#include <memory>
#include <vector>

#include "chat/foundation/entities/CsdkChatGroupBaseReq.h"
#include "chat/foundation/slots/CsdkGroupDelegateProxy.h"
#include "chat/foundation/slots/CsdkGroupDp.h"

namespace vorn::chat {

class CsdkChat;

// The group module: the user's groups and the group watchers. Chat rooms go through the
// chat-room module instead. The other group operations are not carried out: each answers its
// callback once, on the main thread, with CODE_ERROR and "<operation> api not support now".
class CsdkGroup {
public:
    using Proxy = CsdkGroupDelegateProxy;

    explicit CsdkGroup(CsdkChat* chat) : _csdkChat(chat) {}

    void GroupInOnline() {}
    void GroupInto(const CsdkGroupIntoReq* args, Proxy::GroupInto onGroupInto);
    void GroupOut(const CsdkGroupOutReq* args, Proxy::GroupOut onGroupOut);
    std::vector<std::shared_ptr<CsdkChatGroup>> GroupNow() const { return {}; }
    void GroupCheckRoleIn(const CsdkGroupCheckRoleInArgs* args, Proxy::CheckRoleInCall call);
    // Answers through the my-groups slot (main thread); continues on the SDK worker.
    void LoadMyGroups(const CsdkChatGroupsArgs& args, CsdkGroupDp::FetchMyGroupsDelegate callback);
    void CreateChatRoomOp(const CsdkChatRoomGroupArgs* args,
                          Proxy::CreateChatRoomOp onCreateChatRoomOp);
    void LoadGroupMembers(const CsdkGroupUsersReq* args,
                          Proxy::LoadGroupMembers onLoadGroupMembers);
    void GroupAddMember(const CsdkChatGroupRevMArgs* args,
                        Proxy::GroupAddMembers onGroupAddMembers);
    void GroupRemoveMember(const CsdkChatGroupRevMArgs* args,
                           Proxy::GroupRemoveMembers onGroupRemoveMembers);
    void GroupFind(const CsdkChatGroupFindReq* args, Proxy::GroupFind onGroupFind);
    // False: nothing is updated.
    bool GroupProfileUpdate(const CsdkGroupProfile* groupProfile, Proxy::GroupUpdate onGroupUpdate);

    void GroupIntoSystemNotifyHandleAdd(CsdkGroupDp::GroupIntoSystemNotifyHandleDelegate h) {
        CsdkGroupDp::BindGroupIntoSystemNotifyHandler(std::move(h));
    }
    void GroupIntoSystemNotifyHandleRemove(
        const CsdkGroupDp::GroupIntoSystemNotifyHandleDelegate& h) {
        CsdkGroupDp::UnBindGroupIntoSystemNotifyHandler(h);
    }
    void GroupDismissedSystemNotifyHandleAdd(
        CsdkGroupDp::GroupDismissedSystemNotifyHandleDelegate h) {
        CsdkGroupDp::BindGroupDismissedSystemNotifyHandler(std::move(h));
    }
    void GroupDismissedSystemNotifyHandleRemove(
        const CsdkGroupDp::GroupDismissedSystemNotifyHandleDelegate& h) {
        CsdkGroupDp::UnBindGroupDismissedSystemNotifyHandler(h);
    }

private:
    [[maybe_unused]] CsdkChat* const _csdkChat;
};

}  // namespace vorn::chat
