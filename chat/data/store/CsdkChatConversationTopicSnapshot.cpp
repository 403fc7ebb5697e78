// Snapshots of chat rooms: the newest messages a conversation shows in the list.
#include <algorithm>
#include <optional>
#include <utility>

#include "chat/data/convert/CsdkMsgStructConvert.h"
#include "chat/data/convert/CsdkMsgStructUtil.h"
#include "chat/data/parts/ICsdkSenderFilter.h"
#include "chat/data/store/CsdkChatConversationTopic.h"
#include "chat/data/store/CsdkConversationUtil.h"
#include "chat/foundation/entities/CsdkMsgDescUtil.h"
#include "chat/foundation/logging/LogHelper.h"
#include "chat/foundation/slots/CsdkMsgObserverDp.h"
#include "chat/protocol/text/ProtoText.h"

namespace vorn::chat {
namespace {

// Both the append and the update path hand this mark to History, so the mark alone does not tell
// which of them sent a request.
constexpr const char* kAppendMark = "CsdkChatConversationTopic.Try2AppendConversationMsgSnapShoot";

// A null reply or conversation leaves its field blank, so failed requests can be traced with the
// same call. The whole reply becomes JSON, which is why callers build the line inside the lambda
// they give to LogTrack.
std::string TrackLine(const char* step, CsdkChatCode code, const std::string& text,
                      const std::shared_ptr<CsdkChatConversationTopic::HistoryResponse>& reply,
                      const CsdkChatConversation* conversation) {
    return std::string("[7]------ CsdkChatConversationTopic.") + step +
           "=> code:" + vorn::chat::ToString(code) + " | msg:" + text +
           " |resp:" + (reply ? ProtoText::ToJson(*reply) : std::string()) +
           " | extra:" + (conversation ? conversation->Mark() : std::string());
}

// The pointer form of any_cast yields null on a type mismatch instead of throwing. The result
// points into extra, so it must not outlive it.
const CsdkChatConversationTopic::Conversation* ConversationOf(const std::any& extra) {
    const auto* conversation = std::any_cast<CsdkChatConversationTopic::Conversation>(&extra);
    return conversation && *conversation ? conversation : nullptr;
}

// The history request that renews a conversation's snapshot: its newest messages and ten
// more; none for a conversation without settings or session id.
std::optional<CsdkChatConversationTopic::HistoryRequest> SnapshotRequestOf(
    const CsdkChatConversationTopic::Conversation& conversation) {
    if (!conversation) return std::nullopt;
    const auto conf = conversation->Conf();
    if (!conf) {
        LogHelper::Log([] { return "Conf is null"; });
        return std::nullopt;
    }
    // The id is empty for a single conversation without a profile, a room without its struct, or a
    // type that has no session id.
    const auto sessionId = CsdkConversationUtil::ConvertConversation2SessionId(conversation.get());
    if (sessionId.empty()) {
        LogHelper::Log([] { return "sessionId is null"; });
        return std::nullopt;
    }
    CsdkChatConversationTopic::HistoryRequest request;
    request.set_sessionid(sessionId);
    // A count of 20 asks for 30. SnapshotMessagesOf may drop blocked senders' messages, so up to
    // ten can go and the list still fills; NewestItems cuts the surplus.
    request.set_size(conf->NewestMsgItemCount() + 10);
    return request;
}

using MsgList = std::vector<std::shared_ptr<CsdkMsgStruct>>;

// The newest messages a conversation shows after a snapshot (newest first): those it already
// shows that are newer than the snapshot's newest (pushed while the snapshot was on its way),
// then the snapshot's own; at most count.
MsgList NewestItems(const MsgList& shown, const MsgList& snapshot, int count) {
    MsgList items;
    // The count must not be negative: the cast would turn it into a huge limit. Both callers test
    // for a count above zero first.
    const auto limit = static_cast<size_t>(count);
    // With 12, 11, 9 shown, a snapshot of 10, 9, 8 and a count of 4, the result is 12, 11, 10, 9.
    // The strict comparison with the snapshot's front keeps the shown 9 from appearing twice.
    for (const auto& msg : shown)
        if (items.size() < limit && msg->sequence > snapshot.front()->sequence)
            items.push_back(msg);
    for (const auto& msg : snapshot)
        if (items.size() < limit) items.push_back(msg);
    return items;
}

// The snapshot's newest (its first message) becomes the conversation's, unless the
// conversation's own is newer: a message pushed while the snapshot was on its way stays the
// newest, unless its sender was blocked meanwhile. Runs under the record lock.
void ApplySnapshotNewest(CsdkChatConversation& conversation, const MsgList& snapshot,
                         const ICsdkSenderFilter* filter) {
    // The snapshot must hold at least one message; both callers check that before calling.
    const auto& newest = snapshot.front();
    // On equal sequences the snapshot's message wins. A shown 15 against a snapshot's 12 stays,
    // unless the check below finds its sender blocked.
    if (const auto& shown = conversation.NewestMsg; shown && shown->sequence > newest->sequence) {
        // Only chat rooms are filtered. Without a filter or a known sender the message counts as
        // not blocked.
        const bool blocked = conversation.Type() == CsdkChatConversationType::ChatRoom && filter &&
                             filter->ShieldCheckByUidIsNotEmpty() && shown->fromUser &&
                             filter->ShieldCheckByUid(shown->fromUser->uid);
        if (!blocked) return;
    }
    // Message, description and time change together, so the preview text and time belong to the
    // same message.
    conversation.NewestMsg = newest;
    conversation.NewestSimpleDesc = CsdkMsgDescUtil::ConvertByMsgType(newest->msgType);
    conversation.NewestTime = newest->time;
}

}  // namespace

// --- requests ----------------------------------------------------------------------------

void CsdkChatConversationTopic::Try2AppendConversationMsgSnapShoot(
    const Conversation& conversation) {
    // A null conversation ends here too, so the dereferences below need no check of their own. The
    // request goes straight to the connection, without the cache reload that the update path does
    // first.
    auto request = SnapshotRequestOf(conversation);
    if (!request) return;
    auto hub = Hub();
    if (!hub) return;
    // Whether this is the conversation's first snapshot is known now: messages pushed while it
    // is on its way give the conversation a newest message before the reply comes.
    const bool kept = StoredReadSeq(conversation->SessionMark()).has_value();
    bool first = false;
    {
        // The completions write NewestMsg under this lock, so it is read under it as well.
        vorn::MutexLock lock(m_records);
        if (m_disposed) return;
        first = conversation->NewestMsg == nullptr;
        // Only a room with neither a newest message nor a stored read position waits here.
        // OnAppendConversationMsgSnapShoot takes it out again, whether the request succeeded or
        // failed.
        if (first && !kept) m_firstSnapshotDue.insert(conversation);
    }
    // The lock is already released, so the completion can take it even if it runs within this
    // call. The lambda keeps the topic alive until the reply, and the conversation travels in the
    // std::any that comes back as extra.
    hub->Connection()->History(
        nullptr, std::move(*request), kAppendMark,
        [self = shared_from_this(), first](CsdkChatCode code, std::string text,
                                           std::shared_ptr<HistoryResponse> reply,
                                           std::shared_ptr<HistoryRequest> req, std::any extra,
                                           CsdkMsgHistoryDp::MsgHistoryPullCall) {
            self->OnAppendConversationMsgSnapShoot(code, text, reply, req, extra, first);
        },
        std::any(conversation));
}

// Rooms are renewed through the update path, so their read position is not touched.
void CsdkChatConversationTopic::UpdateChatRoomSnapShoot() {
    if (_lruChatRoom.Count() == 0) return;
    for (const auto& conversation : _lruChatRoom.Values())
        Try2UpdateConversationMsgSnapShoot(conversation);
}

void CsdkChatConversationTopic::Try2UpdateConversationMsgSnapShoot(
    const Conversation& conversation) {
    // Works in two steps: the history cache is reloaded first, and only its success sends the
    // history request, whose reply goes to OnUpdateConversationMsgSnapShoot.
    auto request = SnapshotRequestOf(conversation);
    if (!request) return;
    auto hub = Hub();
    auto history = hub ? hub->MsgHistory() : nullptr;
    if (!history) return;
    // Copied before the call because the order in which arguments are evaluated is unspecified:
    // the lambda moves the request out, and reading the id in the argument list could find it
    // already moved from.
    const std::string sessionId = request->sessionid();
    history->HistoryMsgCacheLoad4ResetCache(
        nullptr, sessionId, false,
        [self = shared_from_this(), conversation, request = std::move(*request)](
            CsdkChatCode code, std::string, ICsdkChatMsgHistory::MsgList,
            std::shared_ptr<CsdkMsgStruct>, std::string) {
            // The topic may have been disposed during the load, and the hub is fetched afresh for
            // the same reason. A failed load ends the update without a notification.
            if (code != CsdkChatCode::CODE_SUCCEED || self->IsDisposed()) return;
            auto hub = self->Hub();
            if (!hub) return;
            hub->Connection()->History(
                nullptr, request, kAppendMark,
                [self](CsdkChatCode replyCode, std::string text,
                       std::shared_ptr<HistoryResponse> reply, std::shared_ptr<HistoryRequest> req,
                       std::any extra, CsdkMsgHistoryDp::MsgHistoryPullCall) {
                    self->OnUpdateConversationMsgSnapShoot(replyCode, text, reply, req, extra);
                },
                std::any(conversation));
        });
}

// --- completions -------------------------------------------------------------------------

std::vector<std::shared_ptr<CsdkMsgStruct>> CsdkChatConversationTopic::SnapshotMessagesOf(
    const std::shared_ptr<HistoryResponse>& reply,
    const std::shared_ptr<HistoryRequest>& request) const {
    // An empty result can mean no reply, an empty reply or only blocked senders. Callers look at
    // the reply's list size to tell these apart.
    if (!reply || reply->list_size() == 0) return {};
    auto hub = Hub();
    const std::string localUser = hub ? hub->LocalUserUid() : std::string();
    auto messages = CsdkMsgStructConvert::PbMessageList2CsdkMsgStruct(reply->list(), localUser);
    // The type comes from the request's session id, not from a conversation. Without a request
    // there is no info and nothing is filtered.
    const auto info = CsdkConversationUtil::ConvertSessionId2CsdkChatConversationInfo(
        request ? request->sessionid() : std::string());
    auto filter = hub ? hub->SenderFilter() : nullptr;
    if (info && info->type == CsdkChatConversationType::ChatRoom && filter &&
        filter->ShieldCheckByUidIsNotEmpty()) {
        // Messages without a sender stay. Dropping blocked ones here means that front() is later
        // the newest message that may be shown.
        std::erase_if(messages, [&](const std::shared_ptr<CsdkMsgStruct>& msg) {
            return msg->fromUser && filter->ShieldCheckByUid(msg->fromUser->uid);
        });
    }
    // Newest first by message id in byte order (ids are ordered text).
    std::stable_sort(messages.begin(), messages.end(),
                     [](const auto& a, const auto& b) { return a->msgId > b->msgId; });
    // Must follow the sort, since only then is front() the newest message. The merge helpers also
    // take front() as the one with the highest sequence.
    if (!messages.empty()) CsdkMsgStructUtil::IsMsgSelfSend(*messages.front(), localUser);
    return messages;
}

// A failure only ends the room's wait. A reply with usable messages is merged, one with only
// blocked senders clears the newest message, and an empty one leaves the record alone; these three
// all end in a notification.
void CsdkChatConversationTopic::OnAppendConversationMsgSnapShoot(
    CsdkChatCode code, const std::string& text, const std::shared_ptr<HistoryResponse>& reply,
    const std::shared_ptr<HistoryRequest>& request, const std::any& extra, bool first) {
    const auto* target = ConversationOf(extra);
    LogHelper::LogTrack([&] {
        return TrackLine("OnAppendConversationMsgSnapShoot", code, text, reply,
                         target ? target->get() : nullptr);
    });
    const bool answered = code == CsdkChatCode::CODE_SUCCEED;
    if (!answered)
        LogHelper::Log([&] { return "code: " + vorn::chat::ToString(code) + " msg: " + text; });
    if (!target) return;
    const auto& conversation = *target;
    // Conversion, filtering and sorting run before the lock is taken, so the records are held only
    // for the merge.
    const auto messages = SnapshotMessagesOf(reply, request);
    const auto stored = StoredReadSeq(conversation->SessionMark());
    auto hub = Hub();
    const auto filter = hub ? hub->SenderFilter() : nullptr;
    {
        vorn::MutexLock lock(m_records);
        if (m_disposed) return;
        // The first answer ends the room's wait; a failed snapshot leaves it at the newest
        // message it has. Nothing is notified then.
        const bool due = m_firstSnapshotDue.erase(conversation) != 0;
        if (!answered) {
            // The read position only moves forward: 5 with a newest message of 9 becomes 9, while
            // 12 stays 12. Messages pushed during the wait thus count as read.
            if (due && conversation->NewestMsg)
                conversation->seq = std::max(conversation->seq, conversation->NewestMsg->sequence);
            return;
        }
        if (!messages.empty()) {
            // Has to run before the read position is set, because it leaves NewestMsg non-null.
            // With a snapshot up to 20, a pushed 22 and no stored position, seq starts at 22; a
            // stored 18 makes it 18.
            ApplySnapshotNewest(*conversation, messages, filter.get());
            // The first snapshot starts the unread count at the stored read position, or at
            // none unread, messages pushed before it came included.
            if (first) conversation->seq = stored.value_or(conversation->NewestMsg->sequence);
            // Applying the room again takes its type's newest-message count, possibly into a
            // configuration of the conversation's own.
            if (auto room = conversation->ChatRoomStruct(); room && conversation->Conf())
                conversation->SetChatRoomStruct(std::move(room));
            // Read again after the room was applied, since that step may have replaced the
            // configuration and its count.
            if (const auto conf = conversation->Conf()) {
                const int count = conf->NewestMsgItemCount();
                if (count > 0) {
                    conversation->NewestMsgItem =
                        NewestItems(conversation->NewestMsgItem, messages, count);
                } else {
                    LogHelper::Log([&] {
                        return "cancel cc.Conf.NewestMsgItemCount " + std::to_string(count) +
                               " cc.Mark: " + conversation->Mark();
                    });
                }
            } else {
                LogHelper::Log(
                    [&] { return "cancel by cc.Conf == null cc.Mark: " + conversation->Mark(); });
            }
        } else if (reply && reply->list_size() > 0) {
            // Every message was a blocked sender's.
            conversation->NewestMsg = nullptr;
            // An empty reply does not reach this branch, so a message pushed in the meantime
            // remains the newest.
            conversation->NewestSimpleDesc.clear();
            conversation->NewestTime = 0;
        }
    }
    // Runs after the lock's scope has closed, as TryFrameNotifyUpdate takes m_records itself.
    ReadOwnMessages(conversation, messages);
    TryFrameNotifyUpdate(conversation);
}

// Merges like the append completion but leaves seq and the room struct as they are. A failure
// returns without touching the record or notifying.
void CsdkChatConversationTopic::OnUpdateConversationMsgSnapShoot(
    CsdkChatCode code, const std::string& text, const std::shared_ptr<HistoryResponse>& reply,
    const std::shared_ptr<HistoryRequest>& request, const std::any& extra) {
    const auto* target = ConversationOf(extra);
    LogHelper::LogTrack([&] {
        return TrackLine("OnUpdateConversationMsgSnapShoot", code, text, reply,
                         target ? target->get() : nullptr);
    });
    if (code != CsdkChatCode::CODE_SUCCEED) {
        LogHelper::Log([&] { return "code: " + vorn::chat::ToString(code) + " msg: " + text; });
        return;
    }
    if (!target) return;
    const auto& conversation = *target;
    // There is nothing to merge, so the lighter notification is enough: no cache reload and no
    // ResetOne event.
    if (!reply || reply->list_size() == 0) {
        TryFrameNotifyUpdate(conversation);
        return;
    }
    const auto messages = SnapshotMessagesOf(reply, request);
    auto hub = Hub();
    const auto filter = hub ? hub->SenderFilter() : nullptr;
    {
        vorn::MutexLock lock(m_records);
        if (m_disposed) return;
        // The reply did hold messages, so an empty list here means that each was from a blocked
        // sender.
        if (messages.empty()) {
            conversation->NewestMsg = nullptr;
            conversation->NewestSimpleDesc.clear();
            conversation->NewestTime = 0;
        } else {
            ApplySnapshotNewest(*conversation, messages, filter.get());
            const auto conf = conversation->Conf();
            // Without a configuration the count is 0: the shown list stays as it is, though the
            // newest message has already been applied.
            const int count = conf ? conf->NewestMsgItemCount() : 0;
            if (count > 0)
                conversation->NewestMsgItem =
                    NewestItems(conversation->NewestMsgItem, messages, count);
        }
    }
    ReadOwnMessages(conversation, messages);
    TryFrameRestUpdate(conversation);
}

void CsdkChatConversationTopic::TryFrameNotifyUpdate(const Conversation& conversation) {
    if (!conversation) return;
    const auto type = conversation->Type();
    if (type == CsdkChatConversationType::ChatRoom || type == CsdkChatConversationType::Single) {
        // Declared outside the lock's scope so that FrameRefresh runs after the lock is released.
        bool cached = false;
        {
            vorn::MutexLock lock(m_records);
            cached = PutBackIfCached(conversation);
        }
        if (cached) FrameRefresh("02.RC.Refresh");
    }
    LogHelper::Log([&] { return "cc: " + conversation->Mark(); });
}

void CsdkChatConversationTopic::TryFrameRestUpdate(const Conversation& conversation) {
    if (!conversation) return;
    const auto type = conversation->Type();
    bool cached = false;
    if (type == CsdkChatConversationType::ChatRoom || type == CsdkChatConversationType::Single) {
        vorn::MutexLock lock(m_records);
        cached = PutBackIfCached(conversation);
    }
    // If PutBackIfCached reports false, nothing is refreshed, reloaded or sent to the watchers.
    if (!cached) return;
    FrameRefresh("03.RC.Refresh");
    auto hub = Hub();
    // No callback is passed, so the notification below does not wait for this load.
    if (auto history = hub ? hub->MsgHistory() : nullptr)
        history->HistoryMsgCacheLoad4ResetCache(nullptr, conversation->SessionMark(), false,
                                                nullptr);
    // The watchers receive the result of Snapshot, not the conversation pointer used here.
    CsdkMsgObserverDp::NotifyRcMsgReceiveHandler(CsdkChatCode::CODE_SUCCEED,
                                                 CsdkRecentConversationOp::ResetOne,
                                                 Snapshot(conversation), {}, "");
}

}  // namespace vorn::chat
