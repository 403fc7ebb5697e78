#include "chat/data/hub/CsdkDataService.h"

#include <limits>
#include <utility>

#include "chat/data/convert/CsdkMsgStructConvert.h"
#include "chat/data/events/CsdkWeakHandler.h"
#include "chat/data/store/CsdkConversationUtil.h"
#include "chat/data/workers/CsdkChatRoomDelayedTaskWorker.h"
#include "chat/data/workers/CsdkChatRoomRetryTaskWorker.h"
#include "chat/data/workers/CsdkConversationDelayedTaskWorker.h"
#include "chat/data/workers/CsdkDelayedTaskMaster.h"
#include "chat/data/workers/CsdkFrameNotifyTaskWorker.h"
#include "chat/data/workers/CsdkNewMsgDistributeTaskWorker.h"
#include "chat/foundation/events/VCEventCenter.h"
#include "chat/foundation/logging/LogHelper.h"
#include "chat/foundation/logging/LogUtil.h"
#include "chat/foundation/settings/CsdkStaticSetting.h"
#include "chat/foundation/slots/CsdkChatRoomDp.h"
#include "chat/foundation/slots/CsdkGroupDelegateProxy.h"
#include "chat/foundation/utils/ChatTime.h"
#include "engine/core/Debug.h"

namespace vorn::chat {
namespace {

constexpr CsdkChatCode kOk = CsdkChatCode::CODE_SUCCEED;
constexpr CsdkChatCode kStopped = CsdkChatCode::CODE_AUTH_NOT_PASS;
constexpr const char* kRetryRoomInto = "0.RetryRoomInto";

std::string CodeMsg(CsdkChatCode code, const std::string& text) {
    return "code " + vorn::chat::ToString(code) + " msg " + text;
}

// The newest sequence past the read one, in 64 bits and never below 0.
int64_t Unread(const CsdkChatConversation& c) {
    if (!c.NewestMsg) return 0;
    const int64_t newest = c.NewestMsg->sequence;
    if (newest <= c.seq) return 0;
    if (c.seq < 0 && newest > std::numeric_limits<int64_t>::max() + c.seq)
        return std::numeric_limits<int64_t>::max();
    return newest - c.seq;
}

int64_t AddCapped(int64_t a, int64_t b) {
    return a > std::numeric_limits<int64_t>::max() - b ? std::numeric_limits<int64_t>::max()
                                                       : a + b;
}

std::string DeepLogLine(const char* operation, const std::string& mark) {
    const auto now = ChatTime::LocalNow();
    return std::string("CsdkDataService.") + operation + " with mark " + mark + " " + now.ToText() +
           "." + std::to_string(now.millisecond) + " StackTrace = " + LogUtil::CallStack();
}

}  // namespace

// --- parts -------------------------------------------------------------------------------

std::shared_ptr<ICsdkDataContext> ICsdkDataContext::Current() {
    return CsdkDataService::Instance();
}

void CsdkDataService::SetParts(CsdkDataServiceParts parts) {
    vorn::MutexLock lock(s_partsMutex);
    s_parts = std::make_unique<CsdkDataServiceParts>(std::move(parts));
}

void CsdkDataService::ResetParts() {
    vorn::MutexLock lock(s_partsMutex);
    s_parts.reset();
}

CsdkDataServiceParts CsdkDataService::Parts() {
    vorn::MutexLock lock(s_partsMutex);
    return s_parts ? *s_parts : CsdkDataServiceParts::Defaults();
}

std::shared_ptr<const CsdkDataService::State> CsdkDataService::Snapshot() const {
    vorn::MutexLock lock(m_mutex);
    return m_state;
}

// --- lifecycle ---------------------------------------------------------------------------

void CsdkDataService::OnSingletonInit() {
    auto parts = Parts();
    std::weak_ptr<CsdkDataService> self = weak_from_this();
    auto connection = parts.connection ? parts.connection() : nullptr;
    if (!connection) connection = CsdkDataServiceParts::Defaults().connection();
    auto chatRoom = parts.chatRoom ? parts.chatRoom(self) : nullptr;
    auto observer = parts.msgObserver ? parts.msgObserver(self) : nullptr;
    Change([&](State& s) {
        s.connection = std::move(connection);
        s.dataChatRoom = std::move(chatRoom);
        s.msgObserver = std::move(observer);
    });
}

void CsdkDataService::OnStart() {
    auto parts = Parts();
    std::weak_ptr<CsdkDataService> self = weak_from_this();
    auto current = Snapshot();
    if (current->started) return;

    auto topic = current->topic ? current->topic
                                : std::make_shared<CsdkChatConversationTopic>(
                                      self, CsdkStaticSetting::ConversationCacheSingleMaxSize(),
                                      CsdkStaticSetting::ConversationCacheChatRoomMaxSize(),
                                      CsdkStaticSetting::ConversationCacheGroupMaxSize(),
                                      CsdkStaticSetting::ConversationCacheCustomMaxSize());
    auto history =
        current->msgHistory ? current->msgHistory : (parts.history ? parts.history(self) : nullptr);
    auto sender =
        current->sender
            ? current->sender
            : (parts.sender ? parts.sender(self, CsdkStaticSetting::MsgResend()) : nullptr);
    auto master =
        current->taskMaster ? current->taskMaster : std::make_shared<CsdkDelayedTaskMaster>();
    Change([&](State& s) {
        s.topic = topic;
        s.msgHistory = history;
        s.sender = sender;
        s.taskMaster = master;
    });

    EnsureWorker(&State::topicDelayedWorker, &WorkIds::topicDelayed, [] {
        return std::make_shared<CsdkConversationDelayedTaskWorker>(
            CsdkConversationDelayedTaskWorker::MaxAllConversation, false);
    });
    EnsureWorker(&State::newMsgDistributeWorker, &WorkIds::newMsgDistribute, [] {
        return std::make_shared<CsdkNewMsgDistributeTaskWorker>(
            CsdkNewMsgDistributeTaskWorker::NotifyTaskActionMax, false);
    });
    EnsureWorker(&State::frameNotifyWorker, &WorkIds::frameNotify, [] {
        return std::make_shared<CsdkFrameNotifyTaskWorker>(
            CsdkFrameNotifyTaskWorker::NotifyTaskActionMax, false);
    });
    if (!Snapshot()->chatRoomDelayedWorker) {
        auto worker = std::make_shared<CsdkChatRoomDelayedTaskWorker>(Snapshot()->dataChatRoom);
        const int32_t id = master->AddWorker(worker).value_or(0);
        Change([&](State& s) {
            s.chatRoomDelayedWorker = worker;
            s.ids.chatRoomDelayed = id;
        });
    }
    EnsureWorker(&State::chatRoomRetryWorker, &WorkIds::chatRoomRetry,
                 [] { return std::make_shared<CsdkChatRoomRetryTaskWorker>(false); });

    Change([](State& s) { s.started = true; });
    Subscribe();
}

void CsdkDataService::Dispose() {
    runtime::VLockSingleton<CsdkDataService>::Dispose();
}

void CsdkDataService::OnSingletonDestroy() {
    Unsubscribe();
    std::shared_ptr<const State> state;
    {
        vorn::MutexLock lock(m_mutex);
        state = m_state;
        auto next = std::make_shared<State>(*m_state);
        next->topic = nullptr;
        next->msgHistory = nullptr;
        next->sender = nullptr;
        next->taskMaster = nullptr;
        next->topicDelayedWorker = nullptr;
        next->newMsgDistributeWorker = nullptr;
        next->frameNotifyWorker = nullptr;
        next->chatRoomDelayedWorker = nullptr;
        next->chatRoomRetryWorker = nullptr;
        next->ids = {};
        next->started = false;
        m_state = std::move(next);
    }
    if (state->taskMaster) {
        for (int32_t id :
             {state->ids.newMsgDistribute, state->ids.topicDelayed, state->ids.chatRoomRetry,
              state->ids.chatRoomDelayed, state->ids.frameNotify})
            if (id > 0) state->taskMaster->RemoveWorker(id);
    }
    // Disposed also when their timer task could not be deleted: nothing of them runs again.
    for (const auto& worker : {state->newMsgDistributeWorker, state->topicDelayedWorker,
                               state->chatRoomRetryWorker, state->frameNotifyWorker})
        if (worker) worker->Dispose();
    if (state->chatRoomDelayedWorker) state->chatRoomDelayedWorker->Dispose();
    if (state->msgHistory) state->msgHistory->ClearMemCache();
    if (state->topic) state->topic->Dispose();
}

bool CsdkDataService::IsStarted() const {
    return Snapshot()->started;
}

std::shared_ptr<CsdkChatConversationTopic> CsdkDataService::StartedTopic() const {
    auto state = Snapshot();
    return state->started ? state->topic : nullptr;
}

std::shared_ptr<CsdkFrameActionTaskWorker> CsdkDataService::EnsureWorker(
    std::shared_ptr<CsdkFrameActionTaskWorker> State::*worker, int32_t WorkIds::*id,
    const std::function<std::shared_ptr<CsdkFrameActionTaskWorker>()>& make) {
    vorn::MutexLock ensure(m_workerMutex);
    auto state = Snapshot();
    if ((*state).*worker) return (*state).*worker;
    if (!state->taskMaster) return nullptr;
    auto made = make();
    const int32_t workId = state->taskMaster->AddWorker(made).value_or(0);
    Change([&](State& s) {
        s.*worker = made;
        s.ids.*id = workId;
    });
    return made;
}

// --- recent conversations ----------------------------------------------------------------

std::optional<CsdkDataService::ConversationList> CsdkDataService::RecentConversation() const {
    auto topic = StartedTopic();
    if (!topic) return std::nullopt;
    return topic->Snapshots(topic->All());
}

CsdkDataService::Conversation CsdkDataService::RecentConversationQuery(
    CsdkChatConversationType type, const std::string& targetId,
    const std::string& targetType) const {
    auto topic = StartedTopic();
    if (!topic) return nullptr;
    return topic->Snapshot(topic->Query(false, type, targetId, false, "", targetType));
}

CsdkDataService::Conversation CsdkDataService::RecentConversationBySessionMark(
    const std::string& sessionMark) const {
    auto topic = StartedTopic();
    if (!topic) return nullptr;
    auto conversation = topic->RecentConversationBySessionMark(sessionMark);
    if (!conversation) return nullptr;
    const bool removed = topic->Edit(
        conversation, [](const CsdkChatConversation& c) { return c.ConversationStatus < 0; });
    return removed ? nullptr : topic->Snapshot(conversation);
}

void CsdkDataService::RecentConversationCreate(CsdkChatConversationType type,
                                               const std::string& targetId,
                                               const std::string& serverId,
                                               std::shared_ptr<CsdkChatConversationArgs> args,
                                               Conf conf, std::optional<Ticket> ticket) {
    auto report = CsdkConversationReport::Create(
        ticket ? std::move(*ticket) : CsdkRecentConversationDp::CaptureCreateRc());
    auto topic = StartedTopic();
    if (!topic) return report.Answer(kStopped, nullptr, kNotStartedText);
    topic->CreateAsync(type, targetId, serverId, std::move(args), std::move(conf),
                       std::move(report));
}

void CsdkDataService::RecentConversationCreateCrossServer(
    const std::string& serverId, const std::string& roleId,
    std::shared_ptr<CsdkChatConversationArgs> /*args*/, Conf conf, std::optional<Ticket> ticket) {
    auto report = CsdkConversationReport::CrossServerCreate(
        ticket ? std::move(*ticket) : CsdkRecentConversationDp::CaptureCreateCrossServerSingleRc());
    auto topic = StartedTopic();
    if (!topic) return report.Answer(kStopped, nullptr, kNotStartedText);
    topic->CreateAsyncForCrossServerSingle(serverId, roleId, std::move(conf), std::move(report));
}

namespace {

// The game's completion receives its own copy.
CsdkDataService::ConversationCall ForGame(std::shared_ptr<CsdkChatConversationTopic> topic,
                                          CsdkDataService::ConversationCall completion) {
    if (!completion) return nullptr;
    return [topic = std::move(topic), completion = std::move(completion)](
               CsdkChatCode code, CsdkDataService::Conversation conversation, std::string text) {
        completion(code, topic->Snapshot(conversation), std::move(text));
    };
}

}  // namespace

void CsdkDataService::RecentConversationByUid(const std::string& uid, ConversationCall completion,
                                              Conf conf, std::optional<Ticket> ticket) {
    auto report = CsdkConversationReport::Create(
        ticket ? std::move(*ticket) : CsdkRecentConversationDp::CaptureCreateRc());
    auto topic = StartedTopic();
    if (!topic) {
        report.Answer(kStopped, nullptr, kNotStartedText);
        if (completion) completion(kStopped, nullptr, kNotStartedText);
        return;
    }
    topic->CreateSingleByUid(uid, std::move(conf), ForGame(topic, std::move(completion)),
                             std::move(report));
}

void CsdkDataService::RecentConversationPullChatRoom(const std::string& roomId,
                                                     ConversationCall completion, Conf conf,
                                                     std::optional<Ticket> ticket) {
    auto report = CsdkConversationReport::Create(
        ticket ? std::move(*ticket) : CsdkRecentConversationDp::CaptureCreateRc());
    auto topic = StartedTopic();
    if (!topic) {
        report.Answer(kStopped, nullptr, kNotStartedText);
        if (completion) completion(kStopped, nullptr, kNotStartedText);
        return;
    }
    topic->PullChatRoomByRoomId(roomId, std::move(conf), ForGame(topic, std::move(completion)),
                                std::move(report));
}

void CsdkDataService::RecentConversationPullSystem(CsdkChatConversationType type,
                                                   const std::string& id,
                                                   ConversationCall completion, Conf conf,
                                                   std::optional<Ticket> ticket) {
    auto report = CsdkConversationReport::Create(
        ticket ? std::move(*ticket) : CsdkRecentConversationDp::CaptureCreateRc());
    auto topic = StartedTopic();
    if (!topic) {
        report.Answer(kStopped, nullptr, kNotStartedText);
        if (completion) completion(kStopped, nullptr, kNotStartedText);
        return;
    }
    topic->CreateSystem(type, id, std::move(conf), ForGame(topic, std::move(completion)),
                        std::move(report));
}

void CsdkDataService::RecentConversationDelete(CsdkChatConversationType type,
                                               const std::string& mark,
                                               std::optional<Ticket> ticket) {
    auto report = CsdkConversationReport::Delete(
        ticket ? std::move(*ticket) : CsdkRecentConversationDp::CaptureDeleteRc());
    auto topic = StartedTopic();
    if (!topic) return report.Answer(kStopped, nullptr, kNotStartedText);
    topic->DeleteAsync(type, mark, std::move(report));
}

void CsdkDataService::WithOutNewestMsg(const Conversation& conversation, const std::string& msgId) {
    auto topic = StartedTopic();
    if (!topic || !conversation) return;
    auto cached = topic->RecentConversationBySessionMark(conversation->SessionMark());
    topic->UpdateNewestConversationByMsgStructWithOut(cached, msgId);
}

// --- unread counts -----------------------------------------------------------------------

int64_t CsdkDataService::GetUnreadCount(CsdkChatConversationType type, const std::string& targetId,
                                        const std::string& targetType) const {
    auto topic = StartedTopic();
    if (!topic) return 0;
    auto conversation = topic->Query(false, type, targetId, false, "", targetType);
    if (!conversation) return 0;
    return topic->Edit(conversation, [](const CsdkChatConversation& c) { return Unread(c); });
}

int64_t CsdkDataService::GetAllUnreadCount() const {
    auto topic = StartedTopic();
    if (!topic) return 0;
    int64_t sum = 0;
    for (const auto& conversation : topic->All()) {
        if (conversation->Type() == CsdkChatConversationType::Custom) continue;
        sum = AddCapped(sum, topic->Edit(conversation,
                                         [](const CsdkChatConversation& c) { return Unread(c); }));
    }
    return sum;
}

void CsdkDataService::ClearUnreadCount(CsdkChatConversationType type, const std::string& targetId,
                                       const std::string& targetType) {
    auto topic = StartedTopic();
    if (!topic) return;
    auto conversation = topic->Query(false, type, targetId, false, "", targetType);
    if (!conversation) return;
    const auto newest =
        topic->Edit(conversation, [](const CsdkChatConversation& c) -> std::optional<int64_t> {
            if (!c.NewestMsg) return std::nullopt;
            return c.NewestMsg->sequence;
        });
    if (newest && !topic->KeepReadSeq(conversation, *newest))
        LogHelper::LogWarning([] { return "ClearUnreadCount without an own profile is not kept"; });
}

std::optional<std::string> CsdkDataService::ReadSeqKey(const std::string& sessionMark) const {
    const auto profile = SelfProfile();
    if (!profile || profile->uid.empty()) return std::nullopt;
    return profile->serverId + "/" + profile->uid + "/" + sessionMark;
}

// --- forwarding --------------------------------------------------------------------------

void CsdkDataService::ConversationSetTop(const Conversation& conversation, int32_t status,
                                         CsdkRecentConversationDp::CsdkSetTopCallback callback) {
    if (!conversation) {
        if (callback) callback(CsdkChatCode::CODE_FAIL, nullptr, "conversation is null");
        return;
    }
    auto chatRoom = DataChatRoom();
    if (!chatRoom) {
        if (callback)
            callback(CsdkChatCode::CODE_ERROR, conversation, "chat-room service is not available");
        return;
    }
    chatRoom->SetConversationTop(conversation, status, std::move(callback));
}

void CsdkDataService::SendMessage(std::shared_ptr<CsdkMessage> message,
                                  CsdkMsgSendDp::MsgSendCall callback, bool /*resend*/) {
    auto state = Snapshot();
    if (!state->started) {
        if (callback) callback(kStopped, kNotStartedText, message);
        return;
    }
    if (!state->sender) {
        if (callback)
            callback(CsdkChatCode::CODE_ERROR, "message sender is not available", message);
        return;
    }
    state->sender->Send(std::move(message), std::move(callback), false);
}

void CsdkDataService::LocalMessage(std::shared_ptr<CsdkMessage> message,
                                   ICsdkChatMessageSender::LocalMessageCall callback) {
    auto state = Snapshot();
    if (!state->started) {
        if (callback) callback(kStopped, kNotStartedText);
        return;
    }
    if (!state->sender) {
        if (callback) callback(CsdkChatCode::CODE_ERROR, "message sender is not available");
        return;
    }
    state->sender->SendSystemMessage(std::move(message), std::move(callback));
}

void CsdkDataService::MessageHistoryPull(const std::string& sessionId, int32_t size,
                                         CsdkHistoryMsgArg arg,
                                         CsdkMsgHistoryDp::MsgHistoryPullCall callback) {
    auto state = Snapshot();
    if (!state->started || !state->msgHistory) {
        const auto code = state->started ? CsdkChatCode::CODE_ERROR : kStopped;
        const std::string text =
            state->started ? std::string("message history is not available") : kNotStartedText;
        if (callback) callback(code, sessionId, {}, false, "", text, arg.Transmission);
        return;
    }
    state->msgHistory->HistoryPull(sessionId, size, std::move(arg), std::move(callback));
}

// --- own user ----------------------------------------------------------------------------

void CsdkDataService::UpdateSelfProfile(Profile profile) {
    if (profile) {
        if (auto connection = Connection())
            connection->SaveRoleMappingByUid(profile->roleId, profile->uid, profile);
    }
    Change([&](State& s) { s.selfProfile = std::move(profile); });
}

CsdkDataService::Profile CsdkDataService::SelfProfile() const {
    return Snapshot()->selfProfile;
}

void CsdkDataService::SetLocalUserUid(std::string mark) {
    Change([&](State& s) { s.localUserUid = std::move(mark); });
}

std::string CsdkDataService::LocalUserUid() const {
    return Snapshot()->localUserUid;
}

// --- workers -----------------------------------------------------------------------------

void CsdkDataService::AddFrameNotify(const std::string& mark, Job job) {
    if (mark.empty()) {
        engine::Debug::LogWarning("AddFrameNotify with Null or Empty mark");
        return;
    }
    auto worker = EnsureWorker(&State::frameNotifyWorker, &WorkIds::frameNotify, [] {
        return std::make_shared<CsdkFrameNotifyTaskWorker>(
            CsdkFrameNotifyTaskWorker::NotifyTaskActionMax, false);
    });
    if (!worker) return;
    if (DeepLog.load()) engine::Debug::Log(DeepLogLine("AddFrameNotify", mark));
    worker->AddNotify(mark, std::move(job));
}

void CsdkDataService::AddMsgDistributeTask(const std::string& mark, Job job) {
    if (!Snapshot()->newMsgDistributeWorker) LogHelper::Log([] { return "with empty"; });
    auto worker = EnsureWorker(&State::newMsgDistributeWorker, &WorkIds::newMsgDistribute, [] {
        return std::make_shared<CsdkNewMsgDistributeTaskWorker>(
            CsdkNewMsgDistributeTaskWorker::NotifyTaskActionMax, false);
    });
    if (!worker) return;
    if (DeepLog.load()) engine::Debug::Log(DeepLogLine("AddMsgDistributeTask", mark));
    LogHelper::Log([&] { return "AddMsgDistributeTask mark " + mark; });
    worker->AddNotify(mark, std::move(job));
}

void CsdkDataService::AddRecentConversationDelayTask(const std::string& mark, Job job) {
    auto worker = EnsureWorker(&State::topicDelayedWorker, &WorkIds::topicDelayed, [] {
        return std::make_shared<CsdkConversationDelayedTaskWorker>(
            CsdkConversationDelayedTaskWorker::MaxAllConversation, false);
    });
    if (worker) worker->AddNotify(mark, std::move(job));
}

void CsdkDataService::ChatRoomRetryAppendCreate(const CsdkChatRoomCreatArg& args) {
    if (auto worker = Snapshot()->chatRoomDelayedWorker) worker->AppendRoomCreate(args);
}

void CsdkDataService::ChatRoomRetryAppendJoin(const CsdkChatRoomJoinArg& args) {
    if (auto worker = Snapshot()->chatRoomDelayedWorker) worker->AppendRoomJoin(args);
}

void CsdkDataService::ChatRoomRetryAppendQuit(const CsdkChatRoomQuitArg& args) {
    if (auto worker = Snapshot()->chatRoomDelayedWorker) worker->AppendRoomQuit(args);
}

void CsdkDataService::ChatRoomRetryRemoveByCustomId(const std::string& customId) {
    if (auto worker = Snapshot()->chatRoomDelayedWorker) worker->RemoveByCustomId(customId);
}

// --- parts -------------------------------------------------------------------------------

std::shared_ptr<CsdkChatConversationTopic> CsdkDataService::Topic() const {
    return Snapshot()->topic;
}
std::shared_ptr<ICsdkChatMsgHistory> CsdkDataService::MsgHistory() const {
    return Snapshot()->msgHistory;
}
std::shared_ptr<ICsdkChatMessageSender> CsdkDataService::Sender() const {
    return Snapshot()->sender;
}
std::shared_ptr<ICsdkDataChatRoom> CsdkDataService::DataChatRoom() const {
    return Snapshot()->dataChatRoom;
}
std::shared_ptr<ICsdkMsgObserveMrg> CsdkDataService::MsgObserver() const {
    return Snapshot()->msgObserver;
}
std::shared_ptr<ICsdkDataConnection> CsdkDataService::Connection() const {
    return Snapshot()->connection;
}
std::shared_ptr<ICsdkSenderFilter> CsdkDataService::SenderFilter() const {
    auto parts = Parts();
    return parts.senderFilter ? parts.senderFilter() : nullptr;
}
std::shared_ptr<CsdkDelayedTaskMaster> CsdkDataService::TaskMaster() const {
    return Snapshot()->taskMaster;
}
CsdkDataService::WorkIds CsdkDataService::WorkIdsNow() const {
    return Snapshot()->ids;
}

// --- events ------------------------------------------------------------------------------

namespace {}  // namespace

#define VORN_HUB_EVENTS(X)                                                                       \
    X(VCEventKeys::CsdkChatConnect_OnGroup_Quit, OnGroupQuit, CsdkChatCode, MessageGroup,        \
      std::string)                                                                               \
    X(VCEventKeys::CsdkChatConnect_OnGroup_Into, OnGroupInto, CsdkChatCode, MessageGroup,        \
      std::string)                                                                               \
    X(VCEventKeys::RT_RoomJoin, OnRoomJoin, CsdkChatCode, std::string, std::string)              \
    X(VCEventKeys::CsdkChatConnectOp_OpGroupJoinReply, OpGroupJoinReply, CsdkChatCode,           \
      std::shared_ptr<CsdkChatGroupIntoResp>, std::string)                                       \
    X(VCEventKeys::CsdkChatConnectOp_OpGroupQuitReply, OpGroupQuitReply, CsdkChatCode,           \
      std::shared_ptr<CsdkChatGroupOutResp>, std::string)                                        \
    X(VCEventKeys::RT_MsgObserverRt, OpMsgObserverRt, CsdkChatCode, MessagePackage, std::string) \
    X(VCEventKeys::SessionList_load_After, OpSessionListAfter, CsdkChatCode,                     \
      std::vector<UserSession>)                                                                  \
    X(VCEventKeys::VTE_GroupQuited, OnEventNewGroupQuit, CsdkChatCode, GroupQuitedEvent,         \
      std::string)                                                                               \
    X(VCEventKeys::VTE_GroupJoined, OnEventGroupJoined, CsdkChatCode, MessageGroup, std::string) \
    X(VCEventKeys::VTE_GroupMemberRemoved, OnEventMemberRemoved, CsdkChatCode,                   \
      GroupMemberRemovedEvent, std::string)                                                      \
    X(VCEventKeys::VTE_GroupJoinInvite, OnEventGroupJoin, CsdkChatCode, GroupJoinedEvent,        \
      std::string)                                                                               \
    X(VCEventKeys::VTE_GroupJoinApply, OnEventGroupJoin, CsdkChatCode, GroupJoinedEvent,         \
      std::string)

void CsdkDataService::Subscribe() {
    auto bus = VCEventCenter::Instance();
#define VORN_ADD(key, method, ...) \
    bus->AddHandle(key, WeakHandler<__VA_ARGS__>(this, #method, &CsdkDataService::method));
    VORN_HUB_EVENTS(VORN_ADD)
#undef VORN_ADD
}

void CsdkDataService::Unsubscribe() {
    auto bus = VCEventCenter::Instance();
    if (!bus) return;
#define VORN_REMOVE(key, method, ...) \
    bus->RemoveHandle(key, WeakHandler<__VA_ARGS__>(this, #method, &CsdkDataService::method));
    VORN_HUB_EVENTS(VORN_REMOVE)
#undef VORN_REMOVE
}

#undef VORN_HUB_EVENTS

void CsdkDataService::OnGroupQuit(CsdkChatCode code, const MessageGroup& group,
                                  const std::string& text) {
    LogHelper::Log([&] { return CodeMsg(code, text); });
    if (code != kOk) return;
    auto topic = StartedTopic();
    if (!topic) {
        LogHelper::Log([&] { return CodeMsg(code, text) + " _topic is bull"; });
        return;
    }
    if (group.customid().empty()) {
        LogHelper::Log([&] { return CodeMsg(code, text) + " CustomId is bull"; });
        return;
    }
    ChatRoomRetryRemoveByCustomId(group.customid());
    auto connection = Connection();
    auto conversation = CsdkConversationUtil::ConvertConversationChatRoomFromMessageGroupSample(
        group, connection->AuthProductId(), connection->AuthServerId());
    if (!conversation) return;
    topic->RemoveChatRoomBySessionId(CsdkChatConversationType::ChatRoom,
                                     conversation->SessionMark(), conversation->Mark());
}

void CsdkDataService::RemoveQuitRoom(CsdkChatCode code, const GroupSimple& group,
                                     const std::string& text) {
    LogHelper::Log([&] { return CodeMsg(code, text); });
    if (code != kOk) return;
    auto topic = StartedTopic();
    if (!topic) {
        LogHelper::Log([&] { return CodeMsg(code, text) + " _topic is bull"; });
        return;
    }
    if (group.groupid().empty()) {
        LogHelper::Log([&] { return CodeMsg(code, text) + " CustomId is bull"; });
        return;
    }
    ChatRoomRetryRemoveByCustomId(group.customid());
    topic->RemoveChatRoomBySessionId(CsdkChatConversationType::ChatRoom, "1:" + group.groupid(),
                                     "");
}

void CsdkDataService::OnEventNewGroupQuit(CsdkChatCode code, const GroupQuitedEvent& event,
                                          const std::string& text) {
    RemoveQuitRoom(code, event.group(), text);
}

void CsdkDataService::OnEventMemberRemoved(CsdkChatCode code, const GroupMemberRemovedEvent& event,
                                           const std::string& text) {
    RemoveQuitRoom(code, event.group(), text);
}

void CsdkDataService::OnGroupInto(CsdkChatCode code, const MessageGroup& group,
                                  const std::string& text) {
    LogHelper::Log([&] { return CodeMsg(code, text); });
    auto topic = StartedTopic();
    if (code != kOk || !topic) return;
    auto connection = Connection();
    auto record = CsdkConversationUtil::ConvertGroupRespFromMessageGroup(
        group, connection->AuthProductId(), connection->AuthServerId());
    topic->AddChatRoomByResp(CsdkChatConversationType::Group, *record, nullptr);
}

void CsdkDataService::OnEventGroupJoined(CsdkChatCode code, const MessageGroup& group,
                                         const std::string& text) {
    LogHelper::Log([&] { return CodeMsg(code, text); });
    auto topic = StartedTopic();
    if (code != kOk || !topic) return;
    auto change = std::make_shared<CsdkChatGroupResp>();
    change->groupId = group.groupid();
    change->type = group.type();
    change->customId = group.customid();
    change->title = group.title();
    change->owner = group.owner();
    change->iconUrl = group.iconurl();
    CsdkChatRoomDp::UpdateChatRoomChange(kOk, CsdkChatGroupOperator::Join, change, text);
    auto connection = Connection();
    auto record = CsdkConversationUtil::ConvertGroupRespFromMessageGroup(
        group, connection->AuthProductId(), connection->AuthServerId());
    topic->AddChatRoomByResp(CsdkChatConversationType::Group, *record, nullptr);
}

void CsdkDataService::OnRoomJoin(CsdkChatCode code, const std::string& text,
                                 const std::string& roomId) {
    Connection()->OnRoomIntoBack(code, roomId, text);
    if (code == kOk) return;
    auto worker = Snapshot()->chatRoomRetryWorker;
    if (!worker) return;
    std::weak_ptr<CsdkDataService> weak = weak_from_this();
    worker->AddNotify(kRetryRoomInto, [weak] {
        if (auto self = weak.lock(); self && self->IsStarted())
            self->Connection()->OnRetryRoomInto();
    });
}

namespace {

template <class Reply>
void GroupReply(CsdkGroupDelegateProxy::GroupSlot& slot, CsdkChatCode code,
                const std::shared_ptr<Reply>& reply, const std::string& text) {
    if (code == kOk) {
        if (!reply) slot.Invoke(CsdkChatCode::CODE_FAIL, "resp is null", nullptr);
        return;
    }
    LogHelper::LogError([&] { return "code " + vorn::chat::ToString(code) + ", msg " + text; });
    slot.Invoke(code, text, nullptr);
}

}  // namespace

void CsdkDataService::OpGroupJoinReply(CsdkChatCode code,
                                       const std::shared_ptr<CsdkChatGroupIntoResp>& reply,
                                       const std::string& text) {
    GroupReply(CsdkGroupDelegateProxy::ONGroupInto, code, reply, text);
}

void CsdkDataService::OpGroupQuitReply(CsdkChatCode code,
                                       const std::shared_ptr<CsdkChatGroupOutResp>& reply,
                                       const std::string& text) {
    GroupReply(CsdkGroupDelegateProxy::ONGroupOut, code, reply, text);
}

void CsdkDataService::OpMsgObserverRt(CsdkChatCode code, const MessagePackage& package,
                                      const std::string& text) {
    LogHelper::LogTrack([&] {
        return "[CsdkDataService.OpMsgObserverRt]  code " + vorn::chat::ToString(code) + " msg " +
               text;
    });
    if (auto observer = MsgObserver()) observer->OnMsgObserverRt(code, package, text);
}

void CsdkDataService::OpSessionListAfter(CsdkChatCode /*code*/,
                                         const std::vector<UserSession>& sessions) {
    const std::string localUser = LocalUserUid();
    ICsdkMsgObserveMrg::SessionList items;
    items.reserve(sessions.size());
    for (const auto& session : sessions) {
        auto item = std::make_shared<CsdkMessageSessionItem>();
        item->title = session.title();
        item->sessionId = session.sessionid();
        item->topStruct = std::make_shared<CsdkTopStruct>();
        if (session.has_sort()) {
            item->topStruct->status =
                static_cast<ConversationTopStatusEnum>(session.sort().status());
            item->topStruct->topTime = session.sort().time();
        }
        if (session.has_last())
            item->last = CsdkMsgStructConvert::PbMessage2CsdkMsgStruct(session.last(), localUser);
        items.push_back(std::move(item));
    }
    if (auto observer = MsgObserver()) observer->CheckSessionList(std::move(items));
}

}  // namespace vorn::chat
