#pragma once

#include <memory>
#include <vector>

#include "chat/foundation/entities/CsdkChatGroupBaseReq.h"
#include "chat/foundation/slots/CsdkGroupDp.h"

namespace vorn::chat {

class CsdkChat;

// The group module: the user's groups and the group watchers. Chat rooms go through the
// chat-room module instead.
class CsdkGroup {
public:
    explicit CsdkGroup(CsdkChat* chat) : _csdkChat(chat) {}

    void GroupInOnline() {}
    std::vector<std::shared_ptr<CsdkChatGroup>> GroupNow() const { return {}; }
    // Answers through the my-groups slot (main thread); continues on the SDK worker.
    void LoadMyGroups(const CsdkChatGroupsArgs& args, CsdkGroupDp::FetchMyGroupsDelegate callback);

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
