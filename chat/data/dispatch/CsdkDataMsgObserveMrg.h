#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chat/data/parts/ICsdkDataContext.h"
#include "chat/data/parts/ICsdkMsgObserveMrg.h"
#include "chat/foundation/entities/CsdkMsgStruct.h"
#include "client/v2/dto/message/message_dto.pb.h"
#include "engine/core/ThreadSafety.h"
#include "runtime/collections/CapacityLinkedDictionary.h"

namespace vorn::chat {

// One conversation's pending messages by message id (client message id when the server id is
// empty), in arrival order; a new key beyond 512 drops the oldest pending one.
class CsdkDataMsgDistributeCache
    : public runtime::CapacityLinkedDictionary<std::string, std::shared_ptr<CsdkMsgStruct>> {
public:
    static constexpr int32_t kCapacity = 512;
    CsdkDataMsgDistributeCache() : CapacityLinkedDictionary(kCapacity) {}
};

// The pull of new messages: page size, session and how many further pages may be asked.
struct CsdkMessageNewReq {
    int32_t size = 0;
    std::string sessionId;
    int32_t LocalLimit = 0;
};

// The received-message dispatch and the offline catch-up. Pushed packages (and pages of a
// new-message pull) are converted, their conversations found or created, and the messages
// parked per conversation; at most once per 200 ms the distribute worker hands each
// conversation's batch, in sequence order, to the history cache, to the game's message watcher
// (one call per conversation, on the main thread) and to the conversation's newest messages. A
// message for a soft-deleted conversation revives it. After the session list loads, missing
// conversations are created and older ones renewed, and "VCE.GetAllMessage" follows once every
// session is handled.
//
// A missing conversation is made once per session mark at a time, whoever asks (a push, the
// catch-up, a pass whose conversation went away): the others wait for that creation.
//
// Threads: pushes on socket threads, replies and completions where the HTTP client delivers,
// distribution on the SDK worker. _locker guards the buffers (buffering never waits for a
// delivery); m_deliver serialises deliveries, so one conversation's batches reach the game in
// order; m_creating guards the creations in flight and is held while a message is routed to
// its buffer or to the creation it waits for (lock order: m_creating, then the store's and
// _locker). No lock is held while calling out, except m_deliver around a delivery (which
// never calls back into this class).
class CsdkDataMsgObserveMrg final : public ICsdkMsgObserveMrg,
                                    public std::enable_shared_from_this<CsdkDataMsgObserveMrg> {
public:
    using Msg = std::shared_ptr<CsdkMsgStruct>;
    using MsgList = std::vector<Msg>;
    using Conversation = std::shared_ptr<CsdkChatConversation>;
    using MessagePackage = zezedu::client::v2::dto::message::model::MessagePackage;
    using NewResponse = zezedu::client::v2::dto::message::MessageNewResponse;
    using NewRequest = zezedu::client::v2::dto::message::MessageNewRequest;

    explicit CsdkDataMsgObserveMrg(std::weak_ptr<ICsdkDataContext> hub);

    // With DeepLog, the catch-up writes one more INFO line per renewed conversation.
    std::atomic<bool> DeepLog{true};

    // --- received messages --------------------------------------------------------------
    void OnMsgObserverRt(CsdkChatCode code, const MessagePackage& package,
                         const std::string& text) override;
    void DisPatchNewMsg(const MsgList& messages);
    void DoNotifyNewMessageUpdate(const Conversation& conversation, const Msg& msg);
    void SessionDs(const Conversation& conversation, const Msg& msg);
    // The distribute worker's pass over every pending conversation.
    void EachDistribute();
    // Pulls new messages of a session (every session when empty), page after page.
    void TlNew(const std::string& sessionId);

    // --- offline catch-up ---------------------------------------------------------------
    // Each call counts its own sessions; an empty list raises the event at once.
    void CheckSessionList(SessionList sessions) override;
    void LoadOfflineMessage4ChatRoomByLast(const Conversation& conversation, const Msg& last);
    void LoadOfflineMessage4SingleByLast(const Conversation& conversation, const Msg& last);
    void UpdateConversationByHistoryList(const Conversation& conversation, const Msg& last);
    void UpdateConversationByLastStruct(const Conversation& conversation, const Msg& last);
    // Reloads the user's groups (the catch-up without a session list).
    void CheckGroupListAndTryInto();

    // Pending conversations and messages (tests, benchmarks).
    int32_t PendingSessionCount() const;
    int32_t PendingMessageCount(const std::string& sessionMark) const;

private:
    std::shared_ptr<ICsdkDataContext> Hub() const { return m_hub.lock(); }
    void ScheduleDistribute(const std::string& mark);
    void RecreateConversation(const Conversation& conversation);
    // Takes the conversation's batch out of its buffer and delivers it; nothing without one.
    // True when the conversation's newest message changed: the caller reports the listing
    // once for its whole pass.
    bool AddNewestMessageByDistribute(const Conversation& conversation);
    void UpdateConversationByNewestChatMsg(const Conversation& conversation, const Msg& newest);
    using CreatedCall = std::function<void(CsdkChatCode, Conversation, std::string)>;
    // Buffers the message (when given) for the conversation of the session mark and tells the
    // caller (when given) the conversation: at once when the store has it, else once the one
    // creation in flight for the mark has answered (started here when there is none). After a
    // creation the waiting messages are buffered before any later one (and a buffer that
    // waited is distributed); a failure drops them and answers the callers with its code.
    void WithConversation(CsdkChatConversationType type, const std::string& targetId,
                          const std::string& sessionMark, Conversation conversation, Msg msg,
                          CreatedCall caller);
    void OnCreated(const std::string& sessionMark, CsdkChatCode code,
                   const Conversation& conversation, const std::string& text);
    // SessionDs without the scheduling: the distribute mark to schedule, or none when the
    // message is refused.
    std::optional<std::string> Park(const Conversation& conversation, const Msg& msg);
    void ScheduleIfBuffered(const std::string& sessionMark);
    void TLEachNew(CsdkMessageNewReq request, MsgList gathered);
    bool LoadOfflineByLast(const Conversation& conversation, const Msg& last);

    const std::weak_ptr<ICsdkDataContext> m_hub;

    mutable vorn::SharedMutex _locker;
    std::map<std::string, std::unique_ptr<CsdkDataMsgDistributeCache>> _newestSd
        GUARDED_BY(_locker);

    vorn::Mutex m_deliver;

    vorn::Mutex m_creating;
    // A creation in flight: the messages and the callers that wait for it.
    struct Creation {
        MsgList waiting;
        std::vector<CreatedCall> callers;
    };
    std::map<std::string, Creation> m_creations GUARDED_BY(m_creating);
};

}  // namespace vorn::chat
