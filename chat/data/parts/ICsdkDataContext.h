#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "chat/data/parts/ICsdkChatMsgHistory.h"
#include "chat/data/parts/ICsdkDataChatRoom.h"
#include "chat/data/parts/ICsdkSenderFilter.h"
#include "chat/data/ports/ICsdkDataConnection.h"
#include "chat/foundation/entities/CsdkChatRoomBaseArg.h"
#include "chat/foundation/entities/CsdkChatUserProfile.h"

namespace vorn::chat {

class CsdkChatConversationTopic;

// What the data layer's parts use of the data-service hub: their siblings, the signed-in user
// and the hub's workers. The hub is its one implementation and hands itself to the parts it
// makes, which hold it weakly: a part that outlives its hub (a late reply after the sign-out)
// finds none and goes on as it does without one.
//
// Any thread. Each answer is taken from the hub's current state; a sibling the hub does not
// have (before its start, after its stop) is null.
class ICsdkDataContext {
public:
    using Job = std::function<void()>;
    using Profile = std::shared_ptr<CsdkChatUserProfile>;

    static constexpr const char* kNotStartedText = "CsdkDataService is not started or is disposed";

    // The process's hub, made when there is none, as every first reach of the hub makes it: for
    // the services the hub does not make. Defined with the hub.
    static std::shared_ptr<ICsdkDataContext> Current();

    virtual ~ICsdkDataContext() = default;

    // Between the hub's start and its stop.
    virtual bool IsStarted() const = 0;

    // --- siblings -------------------------------------------------------------------------
    virtual std::shared_ptr<CsdkChatConversationTopic> Topic() const = 0;
    virtual std::shared_ptr<ICsdkChatMsgHistory> MsgHistory() const = 0;
    virtual std::shared_ptr<ICsdkDataChatRoom> DataChatRoom() const = 0;
    virtual std::shared_ptr<ICsdkDataConnection> Connection() const = 0;
    // Asked at each use.
    virtual std::shared_ptr<ICsdkSenderFilter> SenderFilter() const = 0;

    // --- the signed-in user ---------------------------------------------------------------
    virtual Profile SelfProfile() const = 0;
    // server id "." role id.
    virtual std::string LocalUserUid() const = 0;
    // The read-sequence key of a session mark; nothing without an own profile.
    virtual std::optional<std::string> ReadSeqKey(const std::string& sessionMark) const = 0;

    // --- the hub's workers ----------------------------------------------------------------
    // Coalesced by mark; an empty mark is refused with a console warning.
    virtual void AddFrameNotify(const std::string& mark, Job job) = 0;
    virtual void AddMsgDistributeTask(const std::string& mark, Job job) = 0;
    // The chat-room retry list (nothing while the hub has none).
    virtual void ChatRoomRetryAppendCreate(const CsdkChatRoomCreatArg& args) = 0;
    virtual void ChatRoomRetryAppendJoin(const CsdkChatRoomJoinArg& args) = 0;
    virtual void ChatRoomRetryAppendQuit(const CsdkChatRoomQuitArg& args) = 0;
};

}  // namespace vorn::chat
