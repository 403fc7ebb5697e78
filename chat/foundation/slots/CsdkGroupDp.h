/*
 * Joins two ways of delivering group results. The group list is request and reply: binding a
 * callback yields a ticket, and the reply is fired with that ticket. The joined and dismissed
 * notices are broadcasts to watcher lists, where a handler stays until it is unbound or, for the
 * joined list, cleaned. All state is static and shared by the process.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "chat/foundation/codes/CsdkChatCode.h"
#include "chat/foundation/entities/CsdkChatGroupResp.h"
#include "chat/foundation/entities/CsdkEventMsgData.h"
#include "chat/foundation/events/Delegate.h"
#include "chat/foundation/slots/CsdkResultSlot.h"
#include "chat/foundation/slots/CsdkWatcherSlot.h"

namespace vorn::chat {

// The payload of a group-joined notice.
struct CsdkIntoGroupInfo {
    std::string targetRoleId;
    std::string targetRoleName;
    // Null until filled, so a handler should test it before reading the group.
    std::shared_ptr<CsdkChatGroupResp> groupInfo;

    // The members are listed by hand, so a new one must be added here as well to take part in the
    // JSON mapping.
    VORN_JSON_FIELDS(CsdkIntoGroupInfo, targetRoleId, targetRoleName, groupInfo)
};

// Group list and group system notices. Instances carry nothing.
class CsdkGroupDp {
public:
    using GroupList = std::vector<std::shared_ptr<CsdkChatGroup>>;
    using FetchMyGroupsDelegate = Delegate<CsdkChatCode, std::string, GroupList>;
    using GroupIntoSystemNotifyHandleDelegate =
        Delegate<CsdkChatCode, std::string, std::shared_ptr<CsdkIntoGroupInfo>>;
    using GroupDismissedSystemNotifyHandleDelegate =
        Delegate<CsdkChatCode, std::string, std::shared_ptr<CsdkGroupDismissedEventData>>;
    using GroupsSlot = CsdkResultSlot<CsdkChatCode, std::string, GroupList>;

    // The returned ticket stands for this one request; it is what NotifyFetchMyGroupsDelegate
    // needs to address the reply.
    static GroupsSlot::Ticket FetchMyGroupsDelegateCreate(FetchMyGroupsDelegate callback) {
        return _onFetchMyGroupsDelegate.Bind(std::move(callback));
    }
    // The ticket of the request bound last, taken by the layer that starts it.
    static GroupsSlot::Ticket CaptureFetchMyGroupsDelegate() {
        // Call this before anyone binds again: after binding A and then B it gives B's ticket, and
        // A's can then only come from A's own bind call.
        return _onFetchMyGroupsDelegate.Capture();
    }
    // Pass the ticket taken when the request started, not one captured when the reply arrives, as
    // another request may have been bound in between.
    static void NotifyFetchMyGroupsDelegate(const GroupsSlot::Ticket& request, CsdkChatCode code,
                                            std::string msg, GroupList groupList) {
        _onFetchMyGroupsDelegate.Fire(request, code, std::move(msg), std::move(groupList));
    }

    // The bind operations append to the watcher lists.
    static void BindGroupIntoSystemNotifyHandler(GroupIntoSystemNotifyHandleDelegate callback) {
        // A second bind does not replace the first, so unbind the old handler when swapping it for
        // another.
        _onGroupIntoSystemNotifyHandler.Add(std::move(callback));
    }
    static void UnBindGroupIntoSystemNotifyHandler(
        const GroupIntoSystemNotifyHandleDelegate& callback) {
        _onGroupIntoSystemNotifyHandler.Remove(callback);
    }
    static void NotifyGroupIntoSystemNotifyHandler(CsdkChatCode code, std::string msg,
                                                   std::shared_ptr<CsdkIntoGroupInfo> groupInfo) {
        _onGroupIntoSystemNotifyHandler.Fire(code, std::move(msg), std::move(groupInfo));
    }
    static void BindGroupDismissedSystemNotifyHandler(
        GroupDismissedSystemNotifyHandleDelegate callback) {
        // CleanDelegate does not reach this list. The owner has to unbind its handler before
        // anything the callback captures is destroyed.
        _onGroupDismissedSystemNotifyHandler.Add(std::move(callback));
    }
    static void UnBindGroupDismissedSystemNotifyHandler(
        const GroupDismissedSystemNotifyHandleDelegate& callback) {
        _onGroupDismissedSystemNotifyHandler.Remove(callback);
    }
    static void NotifyGroupDismissedSystemNotifyHandler(
        CsdkChatCode code, std::string msg,
        std::shared_ptr<CsdkGroupDismissedEventData> groupInfo) {
        _onGroupDismissedSystemNotifyHandler.Fire(code, std::move(msg), std::move(groupInfo));
    }

    // Empties the group-list slot and the group-joined watchers; the dismissed watchers stay.
    static void CleanDelegate() {
        _onFetchMyGroupsDelegate.Clean();
        _onGroupIntoSystemNotifyHandler.Clean();
    }

    // Both watcher lists are public, so they can also be reached without the bind functions; the
    // request slot below is private and used only through the ticket functions.
    static inline CsdkWatcherSlot<CsdkChatCode, std::string, std::shared_ptr<CsdkIntoGroupInfo>>
        _onGroupIntoSystemNotifyHandler;
    static inline CsdkWatcherSlot<CsdkChatCode, std::string,
                                  std::shared_ptr<CsdkGroupDismissedEventData>>
        _onGroupDismissedSystemNotifyHandler;

private:
    // Built without an AfterFiring value, unlike the slots of the friend and group proxies, so the
    // default of CsdkResultSlot applies.
    static inline GroupsSlot _onFetchMyGroupsDelegate;
};

}  // namespace vorn::chat
