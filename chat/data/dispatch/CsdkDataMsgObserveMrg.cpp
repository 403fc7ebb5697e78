/*
 * Carries incoming chat messages from push, pull and session lists to the game's receive handler
 * and the local store. Pushed and pulled messages are converted, matched to a conversation and
 * parked in a buffer per session mark; a task queued on the hub then runs EachDistribute, which
 * has the buffers sorted, filtered and reported. WithConversation holds messages back while their
 * conversation is being created, and OnCreated releases or drops them. CheckSessionList updates
 * conversations without using the buffers. m_creating guards the running creations, m_deliver a
 * delivery and _locker the buffers; _locker is taken inside the other two.
 */
#include "chat/data/dispatch/CsdkDataMsgObserveMrg.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "chat/data/convert/CsdkMsgStructConvert.h"
#include "chat/data/convert/CsdkMsgStructUtil.h"
#include "chat/data/store/CsdkChatConversationTopic.h"
#include "chat/data/store/CsdkConversationUtil.h"
#include "chat/foundation/events/VCEventCenter.h"
#include "chat/foundation/events/VCEventKeys.h"
#include "chat/foundation/logging/LogHelper.h"
#include "chat/foundation/settings/CsdkStaticSetting.h"
#include "chat/foundation/slots/CsdkMsgObserverDp.h"
#include "engine/core/Debug.h"

namespace vorn::chat {
namespace {

// Marks passed to the hub with a distribute task: the first when Park had to create the buffer,
// the second when the buffer was already there.
constexpr const char* kNewBufferMark = "0.EN";
constexpr const char* kBufferMark = "1.EN";

std::string StatusText(const CsdkMsgStruct& msg) {
    return "msgStruct.status " + std::to_string(msg.status) + " => " +
           std::to_string(msg.sessionType) + ":" + msg.targetId;
}

// The buffer key: the server's id, or the client's when the server gave none.
std::string BufferKey(const CsdkMsgStruct& msg) {
    return msg.msgId.empty() ? msg.clientMsgId : msg.msgId;
}

int64_t NewestSequence(const CsdkChatConversation& conversation) {
    return conversation.NewestMsg ? conversation.NewestMsg->sequence : 0;
}

}  // namespace

// The hub is held weakly, so methods fetch it through Hub() and give up when it is gone. Instances
// must be owned by a shared_ptr, because the scheduled tasks and callbacks reach them through
// weak_from_this().
CsdkDataMsgObserveMrg::CsdkDataMsgObserveMrg(std::weak_ptr<ICsdkDataContext> hub)
    : m_hub(std::move(hub)) {}

// --- receiving -----------------------------------------------------------------------------

void CsdkDataMsgObserveMrg::OnMsgObserverRt(CsdkChatCode code, const MessagePackage& package,
                                            const std::string& text) {
    if (code != CsdkChatCode::CODE_SUCCEED) {
        LogHelper::LogError([&] {
            return "[CsdkDataMsgObserveMrg.OnMsgObserverRt]  code " + ToString(code) + " msg " +
                   text;
        });
        return;
    }
    if (package.sessionid().empty() || package.list_size() == 0) return;
    auto hub = Hub();
    const std::string localMark = hub ? hub->LocalUserUid() : std::string();
    MsgList messages;
    messages.reserve(static_cast<size_t>(package.list_size()));
    for (const auto& message : package.list()) {
        // A message that does not convert is reported and skipped; the rest go on.
        Msg msg;
        try {
            msg = CsdkMsgStructConvert::PbMessage2CsdkMsgStruct(message, localMark);
        } catch (const std::exception& e) {
            LogHelper::LogError([&] {
                return "[CsdkDataMsgObserveMrg.OnMsgObserverRt]  message " + message.msgid() +
                       " does not convert: " + e.what();
            });
            continue;
        }
        LogHelper::Log([&] {
            return "[OnMsgObserverRt.TCP==>]  content:" + msg->content +
                   "  ||roleId:" + (msg->fromUser ? msg->fromUser->roleId : std::string()) +
                   " || status:" + std::to_string(msg->status) +
                   " || IsSelfMsg:" + (msg->IsSelfMsg ? "True" : "False");
        });
        messages.push_back(std::move(msg));
    }
    DisPatchNewMsg(messages);
}

// Routes each message on its own, in list order, so one that is null or cannot be placed does not
// hold up the rest. Marking comes before routing because delivery filters by IsSelfMsg, and the
// list may have been converted without a local mark.
void CsdkDataMsgObserveMrg::DisPatchNewMsg(const MsgList& messages) {
    if (messages.empty()) {
        LogHelper::LogError([] {
            return "[CsdkDataMsgObserveMrg.DisPatchNewMsg] with respList null or Count 0 !!!";
        });
        return;
    }
    LogHelper::LogTrack([] { return "[CsdkDataMsgObserveMrg.DisPatchNewMsg] 派发新消息!"; });
    LogHelper::LogTrack([&] {
        return "[CsdkDataMsgObserveMrg.DisPatchNewMsg] with respList.Count " +
               std::to_string(messages.size());
    });
    auto hub = Hub();
    if (!hub) return;
    const std::string localMark = hub->LocalUserUid();
    for (const auto& msg : messages) {
        if (!msg) {
            LogHelper::LogError([] { return "msgStruct is null"; });
            continue;
        }
        CsdkMsgStructUtil::IsMsgSelfSend(*msg, localMark);
        auto belonging = CsdkMsgStructUtil::CheckMsgBelongLocalConversation(*hub, msg, true);
        // A missing conversation can be created only from a known type and a session mark.
        // Belonging's type defaults to Single, so a message with an empty target id is caught here
        // by its empty mark and not by its type.
        if (belonging.missing && (belonging.type == CsdkChatConversationType::UnKnown ||
                                  belonging.sessionMark.empty())) {
            LogHelper::LogError([&] {
                return "cancel by type " + ToString(belonging.type) + " mark " +
                       belonging.sessionMark;
            });
            continue;
        }
        WithConversation(belonging.type, belonging.targetId, belonging.sessionMark,
                         belonging.conversation, msg, nullptr);
    }
}

// Gets a message buffered, or a caller answered, for a conversation that may not exist yet. A
// running creation for the mark takes both in, even if a conversation was passed; otherwise an
// existing conversation is served at once and a missing one starts a creation. Messages A and B
// for a new mark thus cause one creation: A starts it and B joins the waiting list. msg and caller
// may each be null; EachDistribute passes neither and only wants the creation.
void CsdkDataMsgObserveMrg::WithConversation(CsdkChatConversationType type,
                                             const std::string& targetId,
                                             const std::string& sessionMark,
                                             Conversation conversation, Msg msg,
                                             CreatedCall caller) {
    std::optional<std::string> distribute;
    bool waits = false;
    bool create = false;
    {
        vorn::MutexLock lock(m_creating);
        auto creation = m_creations.find(sessionMark);
        // Looked for again under the lock: a creation may have ended since the caller looked.
        if (creation == m_creations.end() && !conversation)
            if (auto hub = Hub())
                if (auto topic = hub->Topic())
                    conversation = topic->QueryBySessionMark(type, sessionMark);
        if (creation == m_creations.end() && !conversation) {
            // The entry is added under the same lock as the lookup, so two threads cannot both
            // start a creation for one mark.
            creation = m_creations.try_emplace(sessionMark).first;
            create = true;
        }
        // Joining a running creation keeps the order: a message parked directly now would overtake
        // those still waiting.
        waits = creation != m_creations.end();
        if (waits) {
            if (msg) creation->second.waiting.push_back(msg);
            if (caller) creation->second.callers.push_back(caller);
        } else if (msg) {
            distribute = Park(conversation, msg);
        }
    }
    if (!waits) {
        // Scheduling and callbacks run after m_creating is released, since a callback may come
        // back into this class and lock it again. A message that Park refused schedules nothing;
        // without a message, an older buffer may still need a pass.
        if (distribute)
            ScheduleDistribute(*distribute);
        else if (!msg)
            ScheduleIfBuffered(sessionMark);
        if (caller) caller(CsdkChatCode::CODE_SUCCEED, conversation, "");
        return;
    }
    if (!create) return;
    auto hub = Hub();
    if (!hub) {
        // Goes through OnCreated so that the entry just added is removed and its callers get an
        // answer. Left in place, it would hold back later messages of this mark.
        OnCreated(sessionMark, CsdkChatCode::CODE_AUTH_NOT_PASS, nullptr,
                  ICsdkDataContext::kNotStartedText);
        return;
    }
    std::weak_ptr<CsdkDataMsgObserveMrg> weak = weak_from_this();
    // Must run without m_creating: the answer can come at once on this thread, for instance when
    // the store is not started, and OnCreated takes that lock.
    CsdkMsgStructUtil::CreateRcByTypeAndTargetId(
        *hub, type, targetId,
        [weak, sessionMark](CsdkChatCode code, Conversation made, std::string text) {
            if (auto self = weak.lock()) self->OnCreated(sessionMark, code, made, text);
        });
}

// Ends a creation. Success parks the waiting messages in the order they came and schedules a pass;
// failure drops them together with the mark's buffer. Either way the waiting callers get their
// answer, after the locks are released.
void CsdkDataMsgObserveMrg::OnCreated(const std::string& sessionMark, CsdkChatCode code,
                                      const Conversation& conversation, const std::string& text) {
    const bool made = code == CsdkChatCode::CODE_SUCCEED && conversation;
    Creation done;
    // Keeps the mark of the last message Park accepted. One task is enough for all of them, since
    // a pass visits the buffers of all marks.
    std::optional<std::string> distribute;
    {
        vorn::MutexLock lock(m_creating);
        auto found = m_creations.find(sessionMark);
        if (found != m_creations.end()) {
            done = std::move(found->second);
            m_creations.erase(found);
        }
        // Buffered before the lock goes, so that a message routed later joins after them.
        if (made)
            for (const auto& msg : done.waiting)
                if (auto mark = Park(conversation, msg)) distribute = mark;
    }
    if (!made) {
        LogHelper::LogError([&] { return "code " + ToString(code) + " msg " + text; });
        bool dropped = false;
        {
            vorn::WriterLock lock(_locker);
            dropped = _newestSd.erase(sessionMark) != 0;
        }
        if (dropped) LogHelper::LogError([] { return "RecentConversationBySessionMark in null"; });
        for (const auto& caller : done.callers) caller(code, nullptr, text);
        return;
    }
    // A buffer that waited for its conversation goes out at the next pass too.
    if (distribute)
        ScheduleDistribute(*distribute);
    else
        ScheduleIfBuffered(sessionMark);
    for (const auto& caller : done.callers) caller(code, conversation, text);
}

// Queues a pass only if the mark has a buffer, and does so after _locker is released.
void CsdkDataMsgObserveMrg::ScheduleIfBuffered(const std::string& sessionMark) {
    bool buffered = false;
    {
        vorn::ReaderLock lock(_locker);
        buffered = _newestSd.count(sessionMark) != 0;
    }
    if (buffered) ScheduleDistribute(kBufferMark);
}

// Entry for callers that already hold the conversation. The null checks protect Park, which
// dereferences both arguments.
void CsdkDataMsgObserveMrg::DoNotifyNewMessageUpdate(const Conversation& conversation,
                                                     const Msg& msg) {
    if (!conversation) {
        LogHelper::LogError([] { return "with conversation null"; });
        return;
    }
    if (!msg) {
        LogHelper::LogError([] { return "with msgStruct null"; });
        return;
    }
    SessionDs(conversation, msg);
}

void CsdkDataMsgObserveMrg::SessionDs(const Conversation& conversation, const Msg& msg) {
    if (auto mark = Park(conversation, msg)) ScheduleDistribute(*mark);
}

// Puts a message into its conversation's buffer and returns the mark for the distribute task, or
// nothing when it refuses the message. It does not schedule by itself: WithConversation and
// OnCreated call it under m_creating and schedule once that lock is released.
std::optional<std::string> CsdkDataMsgObserveMrg::Park(const Conversation& conversation,
                                                       const Msg& msg) {
    LogHelper::LogTrack([&] {
        return "[CsdkDataMsgObserveMrg.SessionDs(3)] with msgStruct " +
               std::to_string(msg->sessionType) + ":" + msg->targetId + "!";
    });
    const std::string sessionMark = conversation->SessionMark();
    // Types 0, 1 and 3 pass; a 2, for example, is logged and refused.
    if (msg->sessionType != 0 && msg->sessionType != 1 && msg->sessionType != 3) {
        LogHelper::LogError([&] {
            return "[CsdkDataMsgObserveMrg.SessionDs]  sessionType not 0 or 1, "
                   "conversation.conversation " +
                   sessionMark + StatusText(*msg);
        });
        return std::nullopt;
    }
    const std::string key = BufferKey(*msg);
    // Messages without an id would all share the empty key within one buffer.
    if (key.empty()) {
        LogHelper::LogError([&] {
            return "[CsdkDataMsgObserveMrg.SessionDs]  structMsgId can not use, "
                   "conversation.conversation " +
                   sessionMark + " " + StatusText(*msg) + " msgStruct.msgId " + msg->msgId +
                   ", msgStruct.clientMsgId " + msg->clientMsgId;
        });
        return std::nullopt;
    }
    // A status other than 0 is only logged; the message is buffered all the same.
    if (msg->status != 0)
        LogHelper::LogError(
            [&] { return "conversation.conversation " + sessionMark + " " + StatusText(*msg); });
    // Messages that come in through DoNotifyNewMessageUpdate have not passed DisPatchNewMsg, so
    // they are marked here.
    if (auto hub = Hub()) CsdkMsgStructUtil::IsMsgSelfSend(*msg, hub->LocalUserUid());

    bool existed = false;
    size_t buffers = 0;
    {
        vorn::WriterLock lock(_locker);
        // operator[] inserts a null pointer for a new mark, which shows whether the buffer
        // existed. It is filled before the lock is released, as PendingMessageCount and delivery
        // dereference it unchecked.
        auto& buffer = _newestSd[sessionMark];
        existed = buffer != nullptr;
        if (!buffer) buffer = std::make_unique<CsdkDataMsgDistributeCache>();
        buffer->Set(key, msg);
        buffers = _newestSd.size();
    }
    LogHelper::LogTrack([&] {
        return std::string(existed ? "存在这个会话[SessionDs]       _newestSd->"
                                   : "不存在这个会话[SessionDs]       _newestSd->") +
               sessionMark + "  || " + std::to_string(buffers);
    });
    return std::string(existed ? kBufferMark : kNewBufferMark);
}

// The task holds a weak pointer, so a queued pass does not keep this object alive and does nothing
// once it is gone.
void CsdkDataMsgObserveMrg::ScheduleDistribute(const std::string& mark) {
    auto hub = Hub();
    if (!hub) return;
    std::weak_ptr<CsdkDataMsgObserveMrg> weak = weak_from_this();
    hub->AddMsgDistributeTask(mark, [weak] {
        if (auto self = weak.lock()) self->EachDistribute();
    });
}

// --- distribution --------------------------------------------------------------------------

void CsdkDataMsgObserveMrg::EachDistribute() {
    LogHelper::LogTrack([] { return "[CsdkDataMsgObserveMrg.EachDistribute(4)]"; });
    // The marks are copied first because the loop erases from _newestSd and calls methods that
    // take _locker for writing. Each buffer is looked up again by its mark, so one that another
    // thread took in the meantime is passed over.
    std::vector<std::string> marks;
    {
        vorn::ReaderLock lock(_locker);
        if (_newestSd.empty()) {
            LogHelper::LogError(
                [] { return "[CsdkDataMsgObserveMrg.EachDistribute(4)]  with _newestSd count 0"; });
            return;
        }
        for (const auto& [mark, buffer] : _newestSd) marks.push_back(mark);
    }
    LogHelper::Log([&] {
        return "[CsdkDataMsgObserveMrg.EachDistribute(4)]  with Marks.Count " +
               std::to_string(marks.size());
    });
    auto hub = Hub();
    auto topic = hub ? hub->Topic() : nullptr;
    if (!topic) return;
    bool updated = false;
    for (const auto& mark : marks) {
        auto conversation = topic->RecentConversationBySessionMark(mark);
        if (!conversation) {
            // The conversation went away after its messages were buffered: ask for it once;
            // its creation distributes the buffer, or drops it when it fails.
            auto info = CsdkConversationUtil::ConvertSessionId2CsdkChatConversationInfo(mark);
            // A mark that cannot be turned back into a type and id cannot be created either. Its
            // buffer is erased, or it would come up again at each pass.
            if (!info) {
                LogHelper::LogError([] { return "RecentConversationBySessionMark in null"; });
                vorn::WriterLock lock(_locker);
                _newestSd.erase(mark);
                continue;
            }
            WithConversation(info->type, info->id, mark, nullptr, nullptr, nullptr);
            continue;
        }
        const int32_t status = topic->Edit(
            conversation, [](const CsdkChatConversation& c) { return c.ConversationStatus; });
        // A negative status goes to RecreateConversation, which reports the listing itself. For a
        // live conversation the delivery call stands left of the ||, so it runs even when updated
        // is already true; swapped, the pass would stop delivering after the first success.
        if (status < 0)
            RecreateConversation(conversation);
        else
            updated = AddNewestMessageByDistribute(conversation) || updated;
    }
    // One report of the listing for the whole pass, not one per conversation.
    if (updated) topic->NotifyNewMsgAllAndSave();
}

// Brings a conversation with a negative status back: the status becomes 0, the history cache is
// loaded again, and the buffer is delivered after that load. Because the status is reset first, a
// pass that runs meanwhile sees a live conversation and does not start a second load.
void CsdkDataMsgObserveMrg::RecreateConversation(const Conversation& conversation) {
    auto hub = Hub();
    auto topic = hub ? hub->Topic() : nullptr;
    if (!topic) return;
    const std::string sessionMark = conversation->SessionMark();
    const int32_t status = topic->Edit(conversation, [](CsdkChatConversation& c) {
        const int32_t before = c.ConversationStatus;
        c.ConversationStatus = 0;
        return before;
    });
    LogHelper::Log([&] {
        return "RecreateConversation.ConversationStatus " + std::to_string(status) +
               " conversation " + conversation->Mark();
    });
    auto history = hub->MsgHistory();
    // Without a history there is no load to wait for, so the buffer is delivered right away.
    if (!history) {
        if (AddNewestMessageByDistribute(conversation)) topic->NotifyNewMsgAllAndSave();
        return;
    }
    std::weak_ptr<CsdkDataMsgObserveMrg> weak = weak_from_this();
    std::weak_ptr<CsdkChatConversationTopic> weakTopic = topic;
    history->HistoryMsgCacheLoad4ResetCache(
        nullptr, sessionMark, false,
        [weak, weakTopic, conversation](CsdkChatCode code, std::string session,
                                        ICsdkChatMsgHistory::MsgList, Msg, std::string text) {
            auto self = weak.lock();
            auto topic = weakTopic.lock();
            if (!self || !topic) return;
            if (code != CsdkChatCode::CODE_SUCCEED) {
                LogHelper::LogError([&] {
                    return "code: " + ToString(code) + " session: " + session + " err: " + text;
                });
                // The conversation is live now: its messages go out at the next pass.
                self->ScheduleDistribute(kBufferMark);
                return;
            }
            topic->Edit(conversation, [](CsdkChatConversation& c) { c.ConversationStatus = 0; });
            // The result is ignored: the listing is reported and saved even if a pass already
            // delivered the buffer during the load, since the conversation itself has come back.
            self->AddNewestMessageByDistribute(conversation);
            topic->NotifyNewMsgAllAndSave("00.Rc.AllSave");
        });
}

// Delivers one conversation's buffer: takes it, sorts and filters it, appends it to the history,
// tells the game and then updates the conversation. Returns true only when messages were left
// after filtering, which callers use to decide whether to call NotifyNewMsgAllAndSave.
bool CsdkDataMsgObserveMrg::AddNewestMessageByDistribute(const Conversation& conversation) {
    const std::string sessionMark = conversation->SessionMark();
    LogHelper::LogTrack([&] {
        return "[CsdkDataMsgObserveMrg.AddNewestMessageByDistribute(5)]  conversation get "
               "SessionMark " +
               sessionMark;
    });
    auto hub = Hub();
    auto topic = hub ? hub->Topic() : nullptr;
    if (!topic) return false;

    // Held from taking the buffer to the end. If one thread took messages 1 to 5 and another 6 to
    // 8 without it, the game could hear 6 before 1.
    vorn::MutexLock deliver(m_deliver);
    MsgList batch;
    {
        vorn::WriterLock lock(_locker);
        // Reading and erasing share one writer lock, as a message parked between the two would be
        // erased unseen. One parked later starts a new buffer.
        auto found = _newestSd.find(sessionMark);
        if (found == _newestSd.end()) return false;
        batch = found->second->Values();
        _newestSd.erase(found);
    }
    if (batch.empty()) {
        LogHelper::Log([] { return "remove by lru is empty"; });
        return false;
    }
    // The game hears one conversation's messages in sequence order however they were pushed
    // or listed; batches follow each other in that order too, as the buffer only grows at its
    // end (see WithConversation).
    std::stable_sort(batch.begin(), batch.end(),
                     [](const Msg& a, const Msg& b) { return a->sequence < b->sequence; });

    // Messages of this user's other roles: a batch made only of self-sent messages keeps those
    // of the signed-in role.
    const bool allSelf =
        std::all_of(batch.begin(), batch.end(), [](const Msg& m) { return m->IsSelfMsg; });
    // One message from somebody else makes allSelf false, and nothing is removed here. With no
    // profile the role id is empty, so only messages without a sender role are kept.
    if (allSelf) {
        auto self = hub->SelfProfile();
        const std::string roleId = self ? self->roleId : std::string();
        std::erase_if(batch, [&](const Msg& m) {
            const std::string sender = m->fromUser ? m->fromUser->roleId : std::string();
            if (sender == roleId) return false;
            engine::Debug::LogError("移除废弃消息111->  roleid:" + sender +
                                    "  content:" + m->content + "   isselfMsg:True");
            return true;
        });
    }
    LogHelper::LogTrack([&] {
        return "[CsdkDataMsgObserveMrg.AddNewestMessageByDistribute(5)]  消息类型过滤=>" +
               std::to_string(batch.size());
    });
    if (!batch.empty() && conversation->Type() == CsdkChatConversationType::ChatRoom) {
        auto filter = hub->SenderFilter();
        // Applies to chat rooms only. A message without a sender cannot be checked and stays in
        // the batch.
        if (filter && filter->ShieldCheckByUidIsNotEmpty())
            std::erase_if(batch, [&](const Msg& m) {
                return m->fromUser && filter->ShieldCheckByUid(m->fromUser->uid);
            });
    }
    // Runs with an empty batch too, as does the handler below: filtering may have removed
    // everything, and the exit for that case comes after both.
    if (auto history = hub->MsgHistory()) history->HistoryCacheAppend(sessionMark, batch, false);
    LogHelper::LogTrack([&] {
        return "[CsdkDataMsgObserveMrg.AddNewestMessageByDistribute(5)]  with "
               "CsdkRecentConversationOp: UpdateOne newMs.Count " +
               std::to_string(batch.size());
    });
    CsdkMsgObserverDp::NotifyRcMsgReceiveHandler(CsdkChatCode::CODE_SUCCEED,
                                                 CsdkRecentConversationOp::UpdateOne,
                                                 topic->Snapshot(conversation), batch, "");
    // Past this point the batch must hold a message, because batch.back() is read below.
    if (batch.empty()) {
        LogHelper::Log([&] { return "with newMs.Count " + std::to_string(batch.size()); });
        return false;
    }
    auto conf = conversation->Conf();
    const int32_t n = conf ? conf->NewestMsgItemCount() : 0;
    if (n > 0) {
        // With n = 3, a list at 9, 8, 7 and a batch of 10, 11 become 11, 10, 9. The batch goes in
        // front, so the stable sort puts its copy first where sequences are equal.
        topic->Edit(conversation, [&](CsdkChatConversation& c) {
            // The n highest sequences of the batch and the list, newest first; a message
            // delivered again sits beside its first copy.
            MsgList newest = batch;
            newest.insert(newest.end(), c.NewestMsgItem.begin(), c.NewestMsgItem.end());
            std::stable_sort(newest.begin(), newest.end(),
                             [](const Msg& a, const Msg& b) { return a->sequence > b->sequence; });
            if (newest.size() > static_cast<size_t>(n)) newest.resize(static_cast<size_t>(n));
            c.NewestMsgItem = std::move(newest);
        });
    }
    // The filters keep the ascending order, so the last message has the highest sequence.
    UpdateConversationByNewestChatMsg(conversation, batch.back());
    topic->ReadOwnMessages(conversation, batch);
    return true;
}

void CsdkDataMsgObserveMrg::UpdateConversationByNewestChatMsg(const Conversation& conversation,
                                                              const Msg& newest) {
    auto hub = Hub();
    auto topic = hub ? hub->Topic() : nullptr;
    if (topic) topic->UpdateNewestConversationByMsgStruct(conversation, newest, false);
}

// Counts buffers only; messages waiting in m_creations for their conversation are not included.
int32_t CsdkDataMsgObserveMrg::PendingSessionCount() const {
    vorn::ReaderLock lock(_locker);
    return static_cast<int32_t>(_newestSd.size());
}

int32_t CsdkDataMsgObserveMrg::PendingMessageCount(const std::string& sessionMark) const {
    vorn::ReaderLock lock(_locker);
    auto found = _newestSd.find(sessionMark);
    return found == _newestSd.end() ? 0 : found->second->Count();
}

// --- new-message pull ----------------------------------------------------------------------

void CsdkDataMsgObserveMrg::TlNew(const std::string& sessionId) {
    // An empty session id is allowed and leaves that field unset in the request.
    CsdkMessageNewReq request;
    request.size = CsdkStaticSetting::MsgObserverNew();
    request.LocalLimit = CsdkStaticSetting::MsgObserverNewLimit();
    request.sessionId = sessionId;
    TLEachNew(std::move(request), {});
}

// Requests one page, calls itself from the reply while more is left, and then dispatches the
// gathered pages in one go. Earlier pages travel with the request as its extra value. LocalLimit
// counts down: starting at 2, replies with more() above 0 lead to requests with 1 and then 0, so
// there are at most three, and the third reply is dispatched even if the server has more.
void CsdkDataMsgObserveMrg::TLEachNew(CsdkMessageNewReq request, MsgList gathered) {
    auto hub = Hub();
    auto connection = hub ? hub->Connection() : nullptr;
    if (!connection) return;
    NewRequest post;
    if (!request.sessionId.empty()) post.set_sessionid(request.sessionId);
    post.set_size(request.size);
    std::weak_ptr<CsdkDataMsgObserveMrg> weak = weak_from_this();
    connection->MessageNew(
        std::move(post), "CsdkDataMsgObserveMrg.TlNew",
        [weak, request](CsdkChatCode code, std::string text, std::shared_ptr<NewResponse> reply,
                        std::shared_ptr<NewRequest>, std::any extra) {
            auto self = weak.lock();
            if (!self) return;
            // The pointer form of any_cast gives null instead of throwing when extra holds no
            // MsgList.
            const auto* earlier = std::any_cast<MsgList>(&extra);
            LogHelper::LogTrack([&] {
                return "[6]------ CsdkDataMsgObserveMrg.TLEachNew=> code:" + ToString(code) +
                       " | msg:" + text + " |resp:" + (reply ? reply->ShortDebugString() : "") +
                       " | extra:" + std::to_string(earlier ? earlier->size() : 0);
            });
            if (code != CsdkChatCode::CODE_SUCCEED) {
                LogHelper::LogError([&] { return "code " + ToString(code) + " msg " + text; });
                return;
            }
            if (!reply) {
                LogHelper::LogError([&] {
                    return "code " + ToString(code) + " msg " + text + " but resp is null";
                });
                return;
            }
            auto hub = self->Hub();
            MsgList all = CsdkMsgStructConvert::PbMessageList2CsdkMsgStruct(
                reply->list(), hub ? hub->LocalUserUid() : std::string());
            if (all.empty())
                LogHelper::Log([&] {
                    return "code " + ToString(code) + " msg " + text + " but resp.list is null";
                });
            // This page goes in front of the earlier ones, so the list is not in the order of
            // arrival; AddNewestMessageByDistribute later sorts by sequence.
            if (earlier) all.insert(all.end(), earlier->begin(), earlier->end());
            if (reply->more() > 0 && request.LocalLimit >= 1) {
                CsdkMessageNewReq next = request;
                --next.LocalLimit;
                self->TLEachNew(std::move(next), std::move(all));
                return;
            }
            if (!all.empty()) self->DisPatchNewMsg(all);
        },
        std::move(gathered));
}

// --- offline catch-up ----------------------------------------------------------------------

void CsdkDataMsgObserveMrg::CheckSessionList(SessionList sessions) {
    // A conversation that is already in the store is dealt with on the spot, an unknown one goes
    // through WithConversation and is updated in created. GetAllMessage is sent when the last
    // session has been counted, so each path through the loop has to reach onHandled exactly once;
    // otherwise the event comes too early or not at all.
    auto hub = Hub();
    auto topic = hub ? hub->Topic() : nullptr;
    // This catch-up's own count: a later catch-up never moves it.
    const auto total = sessions.size();
    auto handled = std::make_shared<std::atomic<size_t>>(0);
    auto onHandled = [handled, total] {
        // fetch_add returns the old count: with a total of 3, the third call sees 2 + 1 == 3 and
        // sends. Each count comes up once, so only one call sends.
        if (handled->fetch_add(1) + 1 == total)
            VCEventCenter::Instance()->Send(VCEventKeys::GetAllMessage, CsdkChatCode::CODE_SUCCEED,
                                            std::string());
    };
    // With no session to count, onHandled would never run, so the event is sent directly.
    if (total == 0) {
        VCEventCenter::Instance()->Send(VCEventKeys::GetAllMessage, CsdkChatCode::CODE_SUCCEED,
                                        std::string());
        return;
    }
    std::weak_ptr<CsdkDataMsgObserveMrg> weak = weak_from_this();
    for (const auto& item : sessions) {
        if (!item || !topic || !hub) {
            onHandled();
            continue;
        }
        auto info =
            CsdkConversationUtil::ConvertSessionId2CsdkChatConversationInfo(item->sessionId);
        const auto type = info ? info->type : CsdkChatConversationType::Single;
        const std::string targetId = info ? info->id : std::string();
        const Msg last = item->last;
        const auto top = item->topStruct;
        // Gives the conversation a CsdkTopStruct of its own instead of sharing the session item's.
        // Without one in the item it gets a default record, not null.
        auto copyTop = [top](CsdkChatConversationTopic& store, const Conversation& c) {
            store.Edit(c, [&](CsdkChatConversation& conv) {
                auto record = std::make_shared<CsdkTopStruct>();
                if (top) *record = *top;
                conv.TopStruct = std::move(record);
            });
        };
        // Runs when the conversation is there or its creation has failed, perhaps after this call
        // has returned, so it captures copies and a weak pointer. A failure is logged and still
        // counted.
        auto created = [weak, onHandled, last, copyTop, type](
                           CsdkChatCode code, Conversation conversation, std::string text) {
            auto self = weak.lock();
            auto hub = self ? self->Hub() : nullptr;
            auto store = hub ? hub->Topic() : nullptr;
            if (code != CsdkChatCode::CODE_SUCCEED) {
                LogHelper::LogError([&] { return "code " + ToString(code) + " msg " + text; });
            } else if (self && store && conversation) {
                const int64_t newest = store->Edit(
                    conversation, [](const CsdkChatConversation& c) { return NewestSequence(c); });
                const bool hasNewest = store->Edit(conversation, [](const CsdkChatConversation& c) {
                    return c.NewestMsg != nullptr;
                });
                const bool newer = last && last->sequence > newest;
                switch (type) {
                    case CsdkChatConversationType::ChatRoom:
                        copyTop(*store, conversation);
                        self->LoadOfflineMessage4ChatRoomByLast(conversation, last);
                        break;
                    case CsdkChatConversationType::Custom:
                        // A custom conversation is updated only if it already has a newest message
                        // and last is ahead of it. The Single case below also updates when there
                        // is no newest message, even with a null last, which
                        // UpdateConversationByLastStruct accepts.
                        if (hasNewest && newer)
                            self->UpdateConversationByHistoryList(conversation, last);
                        break;
                    default:
                        copyTop(*store, conversation);
                        if (!hasNewest || newer)
                            self->UpdateConversationByHistoryList(conversation, last);
                        break;
                }
            }
            onHandled();
        };
        Conversation found;
        switch (type) {
            case CsdkChatConversationType::ChatRoom:
                found = topic->ChatRoomBySessionId(item->sessionId);
                if (found) LoadOfflineMessage4ChatRoomByLast(found, last);
                break;
            case CsdkChatConversationType::Custom:
                found = topic->CustomBySessionId(item->sessionId);
                break;
            default:
                found = topic->SingleBySessionId(item->sessionId);
                if (found) LoadOfflineMessage4SingleByLast(found, last);
                break;
        }
        if (found) {
            onHandled();
            continue;
        }
        // The session id is passed as the session mark, so a message routed to the same mark
        // meanwhile joins this creation instead of starting another.
        WithConversation(type, targetId, item->sessionId, nullptr, nullptr, std::move(created));
    }
}

// Updates only when last is ahead: with the newest message at 10, a last of 10 returns false and
// 11 goes through. A conversation without a newest message takes any last.
bool CsdkDataMsgObserveMrg::LoadOfflineByLast(const Conversation& conversation, const Msg& last) {
    if (!conversation || !last) return false;
    auto hub = Hub();
    auto topic = hub ? hub->Topic() : nullptr;
    if (!topic) return false;
    const bool current = topic->Edit(conversation, [&](const CsdkChatConversation& c) {
        return c.NewestMsg && c.NewestMsg->sequence >= last->sequence;
    });
    if (current) return false;
    UpdateConversationByHistoryList(conversation, last);
    return true;
}

void CsdkDataMsgObserveMrg::LoadOfflineMessage4ChatRoomByLast(const Conversation& conversation,
                                                              const Msg& last) {
    LoadOfflineByLast(conversation, last);
}

void CsdkDataMsgObserveMrg::LoadOfflineMessage4SingleByLast(const Conversation& conversation,
                                                            const Msg& last) {
    LoadOfflineByLast(conversation, last);
}

// Puts last into the conversation first and then has the history cache loaded again. A failed load
// is only logged, as the update does not depend on it. conversation must not be null, because its
// session mark is read here.
void CsdkDataMsgObserveMrg::UpdateConversationByHistoryList(const Conversation& conversation,
                                                            const Msg& last) {
    UpdateConversationByLastStruct(conversation, last);
    auto hub = Hub();
    auto history = hub ? hub->MsgHistory() : nullptr;
    if (!history) return;
    history->HistoryMsgCacheLoad4ResetCache(
        nullptr, conversation->SessionMark(), false,
        [](CsdkChatCode code, std::string session, ICsdkChatMsgHistory::MsgList, Msg,
           std::string text) {
            if (code != CsdkChatCode::CODE_SUCCEED)
                LogHelper::LogError([&] {
                    return "code: " + ToString(code) + " session: " + session + " err: " + text;
                });
        });
}

// Sets the newest message and the read position; last may be null. known has to be read before the
// newest message is updated, or a conversation that had none would look as if it had shown
// messages.
void CsdkDataMsgObserveMrg::UpdateConversationByLastStruct(const Conversation& conversation,
                                                           const Msg& last) {
    auto hub = Hub();
    auto topic = hub ? hub->Topic() : nullptr;
    if (!topic || !conversation) return;
    // A conversation that already showed messages has a read position of its own (what is
    // unread stays unread across a reconnect); only one without takes the newest's.
    const bool known = topic->Edit(conversation, [](CsdkChatConversation& c) {
        // 0 makes the conversation live again, so LiveConversation accepts it and EachDistribute
        // delivers to it directly.
        c.ConversationStatus = 0;
        return c.NewestMsg != nullptr;
    });
    if (DeepLog.load())
        LogHelper::Log([&] {
            return "UpdateConversationByLastStruct Mark " + conversation->Mark() +
                   " InsertOrAddCount ";
        });
    if (last) topic->UpdateNewestConversationByMsgStruct(conversation, last);
    const auto stored = topic->StoredReadSeq(conversation->SessionMark());
    // A known conversation at seq 5 moves to a stored 8, but stays at 5 with 3 or nothing stored,
    // so its position never goes back. One without earlier messages takes the stored value, or,
    // with nothing stored, the newest sequence, say 12, and so starts out read up to there.
    topic->Edit(conversation, [&](CsdkChatConversation& c) {
        if (known)
            c.seq = std::max(c.seq, stored.value_or(c.seq));
        else
            c.seq = stored ? *stored : NewestSequence(c);
    });
    if (last) topic->ReadOwnMessages(conversation, {last});
}

void CsdkDataMsgObserveMrg::CheckGroupListAndTryInto() {
    LogHelper::Log([] { return "try into start"; });
    auto hub = Hub();
    auto connection = hub ? hub->Connection() : nullptr;
    if (!connection) return;
    // The callback needs only the hub, so it works without this object being alive.
    std::weak_ptr<ICsdkDataContext> weakHub = hub;
    connection->GroupListRemoteCall(
        [weakHub](CsdkChatCode code, std::string text,
                  std::shared_ptr<zezedu::client::v2::dto::user::UserGroupListResponse> reply,
                  std::shared_ptr<zezedu::client::v2::dto::user::UserGroupListRequest>, std::any) {
            LogHelper::Log([&] { return "code " + ToString(code) + " msg " + text; });
            auto hub = weakHub.lock();
            auto topic = hub ? hub->Topic() : nullptr;
            // An empty group list ends here too, leaving the stored chat rooms untouched.
            if (code != CsdkChatCode::CODE_SUCCEED || !reply || reply->list_size() == 0 || !topic)
                return;
            std::vector<std::shared_ptr<CsdkChatGroupResp>> records;
            for (const auto& item : reply->list()) {
                const auto& g = item.group();
                auto r = std::make_shared<CsdkChatGroupResp>();
                r->groupId = g.groupid();
                r->productId = g.productid();
                r->serverId = g.serverid();
                r->creator = g.creator();
                r->owner = g.owner();
                r->createTime = g.createtime();
                r->type = g.type();
                r->title = g.title();
                r->maxNum = g.maxnum();
                r->customId = g.customid();
                r->iconUrl = g.iconurl();
                records.push_back(std::move(r));
            }
            topic->UpdateChatRoomByRemoteList(records);
        },
        {});
}

}  // namespace vorn::chat
