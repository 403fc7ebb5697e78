/*
 * Answers nearly every group operation with a fixed refusal through the shared answer helper,
 * ignoring the arguments, so null ones are accepted. Loading the user's groups is the operation
 * that does work: it registers the callback for a ticket, moves to the worker and asks the group
 * manager there.
 */
#include "chat/sdk/modules/CsdkGroup.h"

#include "chat/connection/managers/CsdkChatGroupMrg.h"
#include "chat/connection/service/CsdkChatConnService.h"
#include "chat/sdk/modules/CsdkModuleAnswer.h"
#include "runtime/threading/VSLoom.h"

namespace vorn::chat {

void CsdkGroup::LoadMyGroups(const CsdkChatGroupsArgs& args,
                             CsdkGroupDp::FetchMyGroupsDelegate callback) {
    auto ticket = CsdkGroupDp::FetchMyGroupsDelegateCreate(std::move(callback));
    // args is copied into the task because the caller's reference may be gone when the worker
    // runs. The managers are looked up there too, so the check sees their state at that moment.
    runtime::VSLoom::RunAsync([args, ticket] {
        auto managers = CsdkChatConnService::Instance()->Managers();
        if (!managers || !managers->csdkChatGroupMrg) {
            CsdkGroupDp::NotifyFetchMyGroupsDelegate(ticket, CsdkChatCode::CODE_ERROR,
                                                     "not use Init before ApiReq", {});
            return;
        }
        managers->csdkChatGroupMrg->LoadMyGroups(args);
    });
}

void CsdkGroup::GroupInto(const CsdkGroupIntoReq*, Proxy::GroupInto onGroupInto) {
    // The values after the callback fill its parameters behind code and text; here that is a
    // default-constructed group.
    CsdkModuleAnswer::Unsupported("GroupInto", onGroupInto, Proxy::Group());
}

void CsdkGroup::GroupOut(const CsdkGroupOutReq*, Proxy::GroupOut onGroupOut) {
    CsdkModuleAnswer::Unsupported("GroupOut", onGroupOut, Proxy::Group());
}

void CsdkGroup::GroupCheckRoleIn(const CsdkGroupCheckRoleInArgs*, Proxy::CheckRoleInCall call) {
    // The false is a filler, not a finding that the role is absent; the code tells the two apart.
    CsdkModuleAnswer::Unsupported("GroupCheckRoleIn", call, false, Proxy::GroupList());
}

void CsdkGroup::CreateChatRoomOp(const CsdkChatRoomGroupArgs*,
                                 Proxy::CreateChatRoomOp onCreateChatRoomOp) {
    // The response pointer is null, so the callback must look at the code before using it.
    CsdkModuleAnswer::Unsupported("CreateChatRoomOp", onCreateChatRoomOp,
                                  std::shared_ptr<CsdkChatGroupIntoResp>());
}

void CsdkGroup::LoadGroupMembers(const CsdkGroupUsersReq*,
                                 Proxy::LoadGroupMembers onLoadGroupMembers) {
    CsdkModuleAnswer::Unsupported("LoadGroupMembers", onLoadGroupMembers,
                                  std::vector<std::shared_ptr<CsdkChatFriend>>());
}

void CsdkGroup::GroupAddMember(const CsdkChatGroupRevMArgs*,
                               Proxy::GroupAddMembers onGroupAddMembers) {
    CsdkModuleAnswer::Unsupported("GroupAddMember", onGroupAddMembers);
}

void CsdkGroup::GroupRemoveMember(const CsdkChatGroupRevMArgs*,
                                  Proxy::GroupRemoveMembers onGroupRemoveMembers) {
    CsdkModuleAnswer::Unsupported("GroupRemoveMember", onGroupRemoveMembers);
}

void CsdkGroup::GroupFind(const CsdkChatGroupFindReq*, Proxy::GroupFind onGroupFind) {
    CsdkModuleAnswer::Unsupported("GroupFind", onGroupFind, Proxy::Group());
}

bool CsdkGroup::GroupProfileUpdate(const CsdkGroupProfile*, Proxy::GroupUpdate onGroupUpdate) {
    CsdkModuleAnswer::Unsupported("GroupProfileUpdate", onGroupUpdate);
    return false;
}

}  // namespace vorn::chat
