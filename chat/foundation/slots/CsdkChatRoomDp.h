/*
 * Passes chat-room changes and group-profile changes on to registered watchers. Both watcher lists
 * are static and so shared by the whole process. A watcher is added, is called by the matching
 * Update or Notify function, and is taken out by passing its callback to the Remove function. The
 * remaining aliases only name callback signatures; nothing is stored for them here.
 */
#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chat/foundation/codes/CsdkChatCode.h"
#include "chat/foundation/entities/CsdkChatConversation.h"
#include "chat/foundation/entities/CsdkChatGroupBaseReq.h"
#include "chat/foundation/entities/CsdkChatGroupResp.h"
#include "chat/foundation/entities/CsdkChatRoomBaseArg.h"
#include "chat/foundation/entities/CsdkEventMsgData.h"
#include "chat/foundation/events/Delegate.h"
#include "chat/foundation/slots/CsdkWatcherSlot.h"

namespace vorn::chat {

// Several aliases are the same type under two names, such as ChartRoomJoin and ChartRoomCreate, so
// the compiler cannot tell when one is used in place of the other.
class CsdkChatRoomDp {
public:
    using Conversation = std::shared_ptr<CsdkChatConversation>;
    using ChartRoomCreate = Delegate<CsdkChatCode, std::string, Conversation>;
    using ChartRoomJoin = ChartRoomCreate;
    using ChartRoomInto =
        Delegate<CsdkChatCode, std::string, std::vector<std::shared_ptr<CsdkChatRoomIntoArg>>>;
    using ChartRoomQuit = Delegate<CsdkChatCode, std::string>;
    using ChatRoomDismissCallBack = ChartRoomQuit;
    using ChatRoomQuitAsync =
        Delegate<CsdkChatCode, std::string, std::shared_ptr<CsdkChatRoomStruct>>;
    using ChatRoomDataCallBack =
        Delegate<CsdkChatCode, std::string, std::shared_ptr<CsdkChatGroupDataRes>>;
    // code, op, info, msg
    using ChatRoomChange = Delegate<CsdkChatCode, CsdkChatGroupOperator,
                                    std::shared_ptr<CsdkChatGroupResp>, std::string>;
    using GroupProfileChangedProxy =
        Delegate<CsdkChatCode, std::string, std::shared_ptr<CsdkGroupProfileChangedData>>;
    // code, members, total, more, msg, transmission
    using ChatRoomMember = Delegate<CsdkChatCode, std::vector<std::shared_ptr<CsdkChatUserProfile>>,
                                    int64_t, bool, std::string, std::any>;

    // The callback is moved into the list. A caller that wants to unregister later should keep a
    // copy, since RemoveChatRoomChange needs a callback to match against.
    static void AddChatRoomChange(ChatRoomChange callback) {
        _chatRoomChange.Add(std::move(callback));
    }
    static void RemoveChatRoomChange(const ChatRoomChange& callback) {
        _chatRoomChange.Remove(callback);
    }
    // The message comes last here, after info, while NotifyGroupProfileChangedProxy takes it
    // second. The info pointer can be null, so watchers should test it before reading.
    static void UpdateChatRoomChange(CsdkChatCode code, CsdkChatGroupOperator op,
                                     std::shared_ptr<CsdkChatGroupResp> info, std::string msg) {
        _chatRoomChange.Fire(code, op, std::move(info), std::move(msg));
    }

    // A watcher added here outlives CleanDelegate, so its owner has to call
    // RemoveGroupProfileChangedProxy before anything the callback captures goes away.
    static void AddGroupProfileChangedProxy(GroupProfileChangedProxy callback) {
        _groupProfileChangedProxy.Add(std::move(callback));
    }
    static void RemoveGroupProfileChangedProxy(const GroupProfileChangedProxy& callback) {
        _groupProfileChangedProxy.Remove(callback);
    }
    static void NotifyGroupProfileChangedProxy(CsdkChatCode code, std::string msg,
                                               std::shared_ptr<CsdkGroupProfileChangedData> data) {
        _groupProfileChangedProxy.Fire(code, std::move(msg), std::move(data));
    }

    // Empties the chat-room change watchers; the group-profile watchers stay.
    static void CleanDelegate() { _chatRoomChange.Clean(); }

private:
    // The argument types must stay in the order of ChatRoomChange, whose callbacks are added to
    // this list. Being inline, the static has a single instance however many sources include the
    // header.
    static inline CsdkWatcherSlot<CsdkChatCode, CsdkChatGroupOperator,
                                  std::shared_ptr<CsdkChatGroupResp>, std::string>
        _chatRoomChange;
    static inline CsdkWatcherSlot<CsdkChatCode, std::string,
                                  std::shared_ptr<CsdkGroupProfileChangedData>>
        _groupProfileChangedProxy;
};

}  // namespace vorn::chat
