#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chat/data/parts/CsdkDataServiceParts.h"
#include "chat/data/parts/ICsdkDataContext.h"
#include "chat/data/store/CsdkChatConversationTopic.h"
#include "chat/foundation/codes/CsdkChatCode.h"
#include "chat/foundation/entities/CsdkChatConversation.h"
#include "chat/foundation/entities/CsdkChatConversationArgs.h"
#include "chat/foundation/entities/CsdkChatGroupResp.h"
#include "chat/foundation/entities/CsdkChatRoomBaseArg.h"
#include "chat/foundation/entities/CsdkChatUserProfile.h"
#include "chat/foundation/entities/CsdkHistoryMsgArg.h"
#include "chat/foundation/entities/CsdkMessage.h"
#include "chat/foundation/slots/CsdkMsgHistoryDp.h"
#include "chat/foundation/slots/CsdkMsgSendDp.h"
#include "chat/foundation/slots/CsdkRecentConversationDp.h"
#include "client/v2/dto/group/event/group_event.pb.h"
#include "client/v2/dto/message/model/message_model.pb.h"
#include "engine/core/ThreadSafety.h"
#include "runtime/singleton/VLockSingleton.h"

namespace vorn::chat {

class CsdkDelayedTaskMaster;
class CsdkFrameActionTaskWorker;
class CsdkChatRoomDelayedTaskWorker;

// The process-wide hub of the chat data layer. Made on first access with the chat-room service
// and the received-message dispatch; started (OnStart) by the login session holder at the first
// successful login authentication, which makes the conversation store, the history, the sender
// and the five periodic workers and subscribes the connection layer's events; disposed by the
// SDK facade, after which the next access makes a fresh hub. It holds the signed-in user's own
// profile and user mark.
//
// Before OnStart and after Dispose, lookups answer nothing or 0 and every operation with a
// callback or slot answers CODE_AUTH_NOT_PASS (-92) once with kNotStartedText.
//
// Threads: the public operations from any thread (the game's from the main thread); event
// handlers on the raising thread (socket I/O threads, the main thread for the session list).
// The parts, the own profile and the user mark are one snapshot behind the hub's lock, replaced
// whole, so a reader keeps what it took; handlers hold the hub weakly. Everything that reaches
// the game goes through the callback slots, on the main thread, and carries copies. The parts
// it makes see it through its context (ICsdkDataContext).
class CsdkDataService final : public runtime::VLockSingleton<CsdkDataService>,
                              public ICsdkDataContext,
                              public std::enable_shared_from_this<CsdkDataService> {
public:
    using Conversation = std::shared_ptr<CsdkChatConversation>;
    using ConversationList = std::vector<Conversation>;
    using Conf = std::shared_ptr<CsdkChatConversationConf>;
    using ConversationCall = CsdkChatConversationTopic::ConversationCall;
    using Ticket = CsdkRecentConversationDp::RcSlot::Ticket;

    // How the next hub makes its parts (tests hand in fakes); Reset restores the system's own.
    static void SetParts(CsdkDataServiceParts parts);
    static void ResetParts();

    void OnStart() override;
    void Dispose() override;
    bool IsStarted() const override;

    // With DeepLog, frame and distribution jobs also write a trace line to the console.
    std::atomic<bool> DeepLog{false};

    // --- recent conversations (the game receives copies) --------------------------------
    // Null before the start.
    std::optional<ConversationList> RecentConversation() const;
    Conversation RecentConversationQuery(CsdkChatConversationType type, const std::string& targetId,
                                         const std::string& targetType) const;
    // Null when soft-deleted.
    Conversation RecentConversationBySessionMark(const std::string& sessionMark) const;
    // Reports through the create slot: the given ticket, or what the slot holds now.
    void RecentConversationCreate(CsdkChatConversationType type, const std::string& targetId,
                                  const std::string& serverId,
                                  std::shared_ptr<CsdkChatConversationArgs> args, Conf conf,
                                  std::optional<Ticket> ticket = std::nullopt);
    // Through the cross-server create slot.
    void RecentConversationCreateCrossServer(const std::string& serverId, const std::string& roleId,
                                             std::shared_ptr<CsdkChatConversationArgs> args,
                                             Conf conf,
                                             std::optional<Ticket> ticket = std::nullopt);
    // The completion and the create slot.
    void RecentConversationByUid(const std::string& uid, ConversationCall completion, Conf conf,
                                 std::optional<Ticket> ticket = std::nullopt);
    void RecentConversationPullChatRoom(const std::string& roomId, ConversationCall completion,
                                        Conf conf, std::optional<Ticket> ticket = std::nullopt);
    void RecentConversationPullSystem(CsdkChatConversationType type, const std::string& id,
                                      ConversationCall completion, Conf conf,
                                      std::optional<Ticket> ticket = std::nullopt);
    // Through the delete slot.
    void RecentConversationDelete(CsdkChatConversationType type, const std::string& mark,
                                  std::optional<Ticket> ticket = std::nullopt);
    // The game's conversation names the cached one by its session mark.
    void WithOutNewestMsg(const Conversation& conversation, const std::string& msgId);
    bool TryConsumeTopicByRedPointPath(const std::string&) const { return false; }

    // --- unread counts --------------------------------------------------------------------
    // The newest message's sequence minus the read sequence, never below 0; 0 without a store,
    // a conversation or a newest message. Single and chat-room conversations only.
    int64_t GetUnreadCount(CsdkChatConversationType type, const std::string& targetId,
                           const std::string& targetType) const;
    // Over the listing, Custom conversations left out.
    int64_t GetAllUnreadCount() const;
    // Marks the conversation read and persists the read position.
    void ClearUnreadCount(CsdkChatConversationType type, const std::string& targetId,
                          const std::string& targetType);
    std::optional<std::string> ReadSeqKey(const std::string& sessionMark) const override;

    // --- forwarding -----------------------------------------------------------------------
    void ConversationSetTop(const Conversation& conversation, int32_t status,
                            CsdkRecentConversationDp::CsdkSetTopCallback callback);
    void SendMessage(std::shared_ptr<CsdkMessage> message, CsdkMsgSendDp::MsgSendCall callback,
                     bool resend);
    void LocalMessage(std::shared_ptr<CsdkMessage> message,
                      ICsdkChatMessageSender::LocalMessageCall callback);
    void MessageHistoryPull(const std::string& sessionId, int32_t size, CsdkHistoryMsgArg arg,
                            CsdkMsgHistoryDp::MsgHistoryPullCall callback);
    void MessageHistoryFetch(const std::string&, int32_t, const CsdkHistoryMsgArg&) {}

    // --- own user -------------------------------------------------------------------------
    // Maps the own role to its uid in the user caches and keeps the profile.
    void UpdateSelfProfile(Profile profile);
    Profile SelfProfile() const override;
    // server id "." role id of the signed-in user.
    void SetLocalUserUid(std::string mark);
    std::string LocalUserUid() const override;

    // --- workers --------------------------------------------------------------------------
    void AddFrameNotify(const std::string& mark, Job job) override;
    void AddMsgDistributeTask(const std::string& mark, Job job) override;
    void AddRecentConversationDelayTask(const std::string& mark, Job job);
    void ChatRoomRetryAppendCreate(const CsdkChatRoomCreatArg& args) override;
    void ChatRoomRetryAppendJoin(const CsdkChatRoomJoinArg& args) override;
    void ChatRoomRetryAppendQuit(const CsdkChatRoomQuitArg& args) override;
    void ChatRoomRetryRemoveByCustomId(const std::string& customId);

    // --- parts ----------------------------------------------------------------------------
    std::shared_ptr<CsdkChatConversationTopic> Topic() const override;
    std::shared_ptr<ICsdkChatMsgHistory> MsgHistory() const override;
    std::shared_ptr<ICsdkChatMessageSender> Sender() const;
    std::shared_ptr<ICsdkDataChatRoom> DataChatRoom() const override;
    std::shared_ptr<ICsdkMsgObserveMrg> MsgObserver() const;
    std::shared_ptr<ICsdkDataConnection> Connection() const override;
    std::shared_ptr<ICsdkSenderFilter> SenderFilter() const override;
    std::shared_ptr<CsdkDelayedTaskMaster> TaskMaster() const;

    // Work ids of the five workers (0 while not registered).
    struct WorkIds {
        int32_t topicDelayed = 0;
        int32_t newMsgDistribute = 0;
        int32_t frameNotify = 0;
        int32_t chatRoomDelayed = 0;
        int32_t chatRoomRetry = 0;
    };
    WorkIds WorkIdsNow() const;

    // --- event handlers (subscribed by OnStart) -------------------------------------------
    using MessageGroup = zezedu::client::v2::dto::message::model::MessageGroup;
    using GroupQuitedEvent = zezedu::client::v2::dto::group::model::event::GroupQuitedEvent;
    using GroupMemberRemovedEvent =
        zezedu::client::v2::dto::group::model::event::GroupMemberRemovedEvent;
    using GroupJoinedEvent = zezedu::client::v2::dto::group::model::event::GroupJoinedEvent;
    using MessagePackage = zezedu::client::v2::dto::message::model::MessagePackage;
    using UserSession = zezedu::client::v2::dto::message::model::UserSession;

    void OnGroupQuit(CsdkChatCode code, const MessageGroup& group, const std::string& text);
    void OnGroupInto(CsdkChatCode code, const MessageGroup& group, const std::string& text);
    void OnRoomJoin(CsdkChatCode code, const std::string& text, const std::string& roomId);
    void OpGroupJoinReply(CsdkChatCode code, const std::shared_ptr<CsdkChatGroupIntoResp>& reply,
                          const std::string& text);
    // The group-quit socket reply as the socket layer raises it.
    void OpGroupQuitReply(CsdkChatCode code, const std::shared_ptr<CsdkChatGroupOutResp>& reply,
                          const std::string& text);
    void OpMsgObserverRt(CsdkChatCode code, const MessagePackage& package, const std::string& text);
    void OpSessionListAfter(CsdkChatCode code, const std::vector<UserSession>& sessions);
    void OnEventNewGroupQuit(CsdkChatCode code, const GroupQuitedEvent& event,
                             const std::string& text);
    void OnEventGroupJoined(CsdkChatCode code, const MessageGroup& group, const std::string& text);
    void OnEventMemberRemoved(CsdkChatCode code, const GroupMemberRemovedEvent& event,
                              const std::string& text);
    void OnEventGroupJoin(CsdkChatCode, const GroupJoinedEvent&, const std::string&) {}

protected:
    void OnSingletonInit() override;
    void OnSingletonDestroy() override;

private:
    friend class runtime::VLockSingleton<CsdkDataService>;
    CsdkDataService() = default;

    // Everything the hub owns, replaced whole.
    struct State {
        std::shared_ptr<ICsdkDataConnection> connection;
        std::shared_ptr<ICsdkDataChatRoom> dataChatRoom;
        std::shared_ptr<ICsdkMsgObserveMrg> msgObserver;
        std::shared_ptr<CsdkChatConversationTopic> topic;
        std::shared_ptr<ICsdkChatMsgHistory> msgHistory;
        std::shared_ptr<ICsdkChatMessageSender> sender;
        std::shared_ptr<CsdkDelayedTaskMaster> taskMaster;
        std::shared_ptr<CsdkFrameActionTaskWorker> topicDelayedWorker;
        std::shared_ptr<CsdkFrameActionTaskWorker> newMsgDistributeWorker;
        std::shared_ptr<CsdkFrameActionTaskWorker> frameNotifyWorker;
        std::shared_ptr<CsdkChatRoomDelayedTaskWorker> chatRoomDelayedWorker;
        std::shared_ptr<CsdkFrameActionTaskWorker> chatRoomRetryWorker;
        WorkIds ids;
        Profile selfProfile;
        std::string localUserUid;
        bool started = false;
    };

    std::shared_ptr<const State> Snapshot() const;
    // Applies the change to a copy of the state and stores it.
    template <class F>
    void Change(F&& change) {
        vorn::MutexLock lock(m_mutex);
        auto next = std::make_shared<State>(*m_state);
        change(*next);
        m_state = std::move(next);
    }
    // The started store, or null.
    std::shared_ptr<CsdkChatConversationTopic> StartedTopic() const;
    // Makes and registers the worker of the slot when it is missing; answers it.
    std::shared_ptr<CsdkFrameActionTaskWorker> EnsureWorker(
        std::shared_ptr<CsdkFrameActionTaskWorker> State::*worker, int32_t WorkIds::*id,
        const std::function<std::shared_ptr<CsdkFrameActionTaskWorker>()>& make);
    void Subscribe();
    void Unsubscribe();
    using GroupSimple = zezedu::client::v2::dto::group::model::GroupSimple;
    // The soft delete of a chat room the user left or was removed from (both events' steps).
    void RemoveQuitRoom(CsdkChatCode code, const GroupSimple& group, const std::string& text);
    static CsdkDataServiceParts Parts();

    // Serialises the making of missing workers (taken before m_mutex).
    vorn::Mutex m_workerMutex;
    mutable vorn::Mutex m_mutex;
    std::shared_ptr<const State> m_state GUARDED_BY(m_mutex) = std::make_shared<State>();

    static inline vorn::Mutex s_partsMutex;
    static inline std::unique_ptr<CsdkDataServiceParts> s_parts GUARDED_BY(s_partsMutex);
};

}  // namespace vorn::chat
