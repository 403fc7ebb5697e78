#include "chat/sdk/modules/CsdkGroup.h"

#include "chat/connection/managers/CsdkChatGroupMrg.h"
#include "chat/connection/service/CsdkChatConnService.h"
#include "runtime/threading/VSLoom.h"

namespace vorn::chat {

void CsdkGroup::LoadMyGroups(const CsdkChatGroupsArgs& args,
                             CsdkGroupDp::FetchMyGroupsDelegate callback) {
    auto ticket = CsdkGroupDp::FetchMyGroupsDelegateCreate(std::move(callback));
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

}  // namespace vorn::chat
