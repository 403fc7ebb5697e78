/*
 * Keeps the conversations in three caches, for single chats, chat rooms and custom rooms, each
 * keyed by session mark, while _mapping leads from a conversation's mark to that session mark.
 * Updates change the shared records under m_records, put them back into their cache and then
 * report copies to the recent-conversation slot, either at once or through the hub's frame
 * notification. A negative ConversationStatus marks a discarded conversation, which stays out of
 * the reported full list. After Dispose the update steps stop at the m_disposed flag, and waiting
 * follow-ups are told so.
 */
#include "chat/data/store/CsdkChatConversationTopic.h"

#include <algorithm>
#include <utility>

#include "chat/data/convert/CsdkMsgStructUtil.h"
#include "chat/data/readseq/CsdkConversationReadSeqStroage.h"
#include "chat/foundation/entities/CsdkMsgDescUtil.h"
#include "chat/foundation/logging/LogHelper.h"
#include "chat/foundation/slots/CsdkRecentConversationDp.h"

namespace vorn::chat {
namespace {

// Listed only when the session mark has an id part other than "0".
bool Listable(const std::string& sessionMark) {
    // Splits at every colon and looks at the second part: "1:42" gives "1" and "42" and is listed,
    // while "1:0" and a plain "1" are not.
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const auto colon = sessionMark.find(':', start);
        // For the last part colon is npos, and substr cuts the oversized length down to the end of
        // the string.
        parts.push_back(sessionMark.substr(start, colon - start));
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    return parts.size() >= 2 && parts[1] != "0";
}

}  // namespace

// The mark mapping serves several caches, so its size is the sum of the single and chat-room
// sizes, with 255 standing in for a size of zero or less: 0 and 100 give 355.
CsdkChatConversationTopic::CsdkChatConversationTopic(std::weak_ptr<ICsdkDataContext> hub,
                                                     int32_t singleSize, int32_t chatRoomSize,
                                                     int32_t /*groupSize*/, int32_t customSize)
    : m_hub(std::move(hub)),
      _lruSingle(singleSize),
      _lruChatRoom(chatRoomSize),
      _lruCustomRoom(customSize),
      _mapping((singleSize <= 0 ? 255 : singleSize) + (chatRoomSize <= 0 ? 255 : chatRoomSize)) {}

// --- copies ------------------------------------------------------------------------------

CsdkChatConversationTopic::Conversation CsdkChatConversationTopic::Snapshot(
    const Conversation& conversation) const {
    // The copy is taken under the record lock, so it cannot catch a record halfway through an
    // update made under the same lock.
    if (!conversation) return nullptr;
    vorn::MutexLock lock(m_records);
    return conversation->Copy();
}

// One lock spans the whole list, so the copies belong to the same moment. Null entries are
// skipped, and the result can be shorter than the input.
CsdkChatConversationTopic::ConversationList CsdkChatConversationTopic::Snapshots(
    const ConversationList& conversations) const {
    ConversationList copies;
    copies.reserve(conversations.size());
    vorn::MutexLock lock(m_records);
    for (const auto& conversation : conversations)
        if (conversation) copies.push_back(conversation->Copy());
    return copies;
}

// --- lookups -----------------------------------------------------------------------------

CsdkChatConversationLru* CsdkChatConversationTopic::CacheOf(CsdkChatConversationType type) {
    // Returns null for a type without a cache; callers test for that before using the pointer.
    switch (type) {
        case CsdkChatConversationType::Single:
            return &_lruSingle;
        case CsdkChatConversationType::ChatRoom:
            return &_lruChatRoom;
        case CsdkChatConversationType::Custom:
            return &_lruCustomRoom;
        default:
            return nullptr;
    }
}

// Builds the mark from the caller's parts, then looks up in two steps: mark to session mark in
// _mapping, session mark to record in the cache of the type. Types other than Single and ChatRoom
// find nothing.
CsdkChatConversationTopic::Conversation CsdkChatConversationTopic::Query(
    bool coverDiscard, CsdkChatConversationType type, const std::string& targetId,
    bool isCrossServer, const std::string& uid, const std::string& targetType) {
    if (_lruChatRoom.Count() == 0 && _lruSingle.Count() == 0) return nullptr;
    std::string mark;
    CsdkChatConversationLru* cache = nullptr;
    if (type == CsdkChatConversationType::Single) {
        // A cross-server peer is known by uid: with uid "u7" the mark is "Single:u7", whatever the
        // targetId.
        mark = "Single:" + (isCrossServer ? uid : targetId);
        cache = &_lruSingle;
    } else if (type == CsdkChatConversationType::ChatRoom) {
        if (targetType.empty()) return nullptr;
        mark = BuildChatRoomMark(targetType, targetId);
        cache = &_lruChatRoom;
    } else {
        return nullptr;
    }
    // Held over both lookups, so that the mapping and the cache are read as one state with respect
    // to writers that hold the same lock.
    vorn::MutexLock lock(m_records);
    const auto sessionMark = _mapping.TryGet(mark);
    if (!sessionMark || sessionMark->empty()) return nullptr;
    auto conversation = cache->TryGet(*sessionMark).value_or(nullptr);
    if (!conversation) return nullptr;
    // A discarded conversation is returned only when the caller asks for it with coverDiscard.
    if (!coverDiscard && conversation->ConversationStatus < 0) return nullptr;
    return conversation;
}

// Same two steps as Query, for callers that already have the mark. Discarded conversations are
// never returned, and custom rooms can be found here too.
CsdkChatConversationTopic::Conversation CsdkChatConversationTopic::QueryByMark(
    CsdkChatConversationType type, const std::string& mark) {
    if (mark.empty() || _mapping.Count() == 0) return nullptr;
    auto* cache = CacheOf(type);
    vorn::MutexLock lock(m_records);
    const auto sessionMark = _mapping.TryGet(mark);
    if (!sessionMark || !cache) return nullptr;
    auto conversation = cache->TryGet(*sessionMark).value_or(nullptr);
    if (!conversation || conversation->ConversationStatus < 0) return nullptr;
    return conversation;
}

// Skips the step from mark to session mark, though an empty _mapping still ends the search. The
// status is not looked at, so a discarded conversation can come back and the caller must check.
CsdkChatConversationTopic::Conversation CsdkChatConversationTopic::QueryBySessionMark(
    CsdkChatConversationType type, const std::string& sessionMark) {
    if (sessionMark.empty() || _mapping.Count() == 0) return nullptr;
    auto* cache = CacheOf(type);
    return cache ? cache->TryGet(sessionMark).value_or(nullptr) : nullptr;
}

// For callers that do not know the type: asks chat rooms, then singles, then custom rooms, and the
// first non-null record wins. Discarded ones are included.
CsdkChatConversationTopic::Conversation CsdkChatConversationTopic::RecentConversationBySessionMark(
    const std::string& sessionMark) const {
    for (const auto* cache : {&_lruChatRoom, &_lruSingle, &_lruCustomRoom})
        if (auto hit = cache->Peek(sessionMark); hit && *hit) return *hit;
    return nullptr;
}

// Gives the shared record itself, whatever its status; a caller that must ignore discarded rooms
// has to test ConversationStatus.
CsdkChatConversationTopic::Conversation CsdkChatConversationTopic::ChatRoomBySessionId(
    const std::string& sessionMark) {
    if (sessionMark.empty() || _lruChatRoom.Count() == 0) return nullptr;
    return _lruChatRoom.TryGet(sessionMark).value_or(nullptr);
}

CsdkChatConversationTopic::Conversation CsdkChatConversationTopic::SingleBySessionId(
    const std::string& sessionMark) {
    if (sessionMark.empty() || _lruSingle.Count() == 0) return nullptr;
    return _lruSingle.TryGet(sessionMark).value_or(nullptr);
}

CsdkChatConversationTopic::Conversation CsdkChatConversationTopic::CustomBySessionId(
    const std::string& sessionMark) {
    if (sessionMark.empty() || _lruCustomRoom.Count() == 0) return nullptr;
    return _lruCustomRoom.TryGet(sessionMark).value_or(nullptr);
}

// The list is built under the lock but holds the live records, not copies. Code that reads them
// after the return should take copies through Snapshots.
CsdkChatConversationTopic::ConversationList CsdkChatConversationTopic::All() const {
    vorn::MutexLock lock(m_records);
    return AllLocked();
}

// Expects m_records to be held by the caller, which lets ReportAll list and copy within one lock.
CsdkChatConversationTopic::ConversationList CsdkChatConversationTopic::AllLocked() const {
    ConversationList list;
    list.reserve(
        static_cast<size_t>(_lruChatRoom.Count() + _lruSingle.Count() + _lruCustomRoom.Count()));
    for (const auto* cache : {&_lruChatRoom, &_lruSingle, &_lruCustomRoom}) {
        for (const auto& conversation : cache->Values()) {
            if (!conversation || conversation->ConversationStatus < 0) continue;
            if (!Listable(conversation->SessionMark())) continue;
            list.push_back(conversation);
        }
    }
    return list;
}

// Filters by status only; unlike All it does not apply Listable, so a room whose id part is "0"
// can be in the result.
CsdkChatConversationTopic::ConversationList CsdkChatConversationTopic::AllChatRoom() const {
    ConversationList list;
    vorn::MutexLock lock(m_records);
    for (const auto& conversation : _lruChatRoom.Values())
        if (conversation && conversation->ConversationStatus >= 0) list.push_back(conversation);
    return list;
}

// Hands out the cache's values unfiltered, so discarded conversations are among them.
CsdkChatConversationTopic::ConversationList CsdkChatConversationTopic::AllSingle() const {
    return _lruSingle.Values();
}

// --- read positions ----------------------------------------------------------------------

std::optional<int64_t> CsdkChatConversationTopic::StoredReadSeq(
    const std::string& sessionMark) const {
    // Without a hub or a key for this session there is nothing to look up, and the result is
    // empty, which is different from a stored position of 0.
    auto hub = Hub();
    const auto key = hub ? hub->ReadSeqKey(sessionMark) : std::nullopt;
    return key ? CsdkConversationReadSeqStroage::TryGetKey(*key) : std::nullopt;
}

// Moves the read position forward, never back: with seq at 40, a call with 35 keeps 40 and one
// with 45 makes it 45. False means nothing was handed to the store, yet seq in memory may still
// have advanced when only the key or the profile was lacking.
bool CsdkChatConversationTopic::KeepReadSeq(const Conversation& conversation, int64_t sequence) {
    if (!conversation) return false;
    auto hub = Hub();
    const auto profile = hub ? hub->SelfProfile() : nullptr;
    const auto key = hub ? hub->ReadSeqKey(conversation->SessionMark()) : std::nullopt;
    {
        vorn::MutexLock lock(m_records);
        if (m_disposed) return false;
        conversation->seq = std::max(conversation->seq, sequence);
        if (!key || !profile) return false;
        // Set under the record lock (the read-sequence store's lock is taken after it and
        // never before), so that what is kept is the newest position reached.
        CsdkConversationReadSeqStroage::Set(*key, conversation->seq);
    }
    // Saving happens after the record lock is released, so other users of the records do not wait
    // for it.
    CsdkConversationReadSeqStroage::Save(profile->uid);
    return true;
}

// Whoever wrote a message has read up to it, so the user's own newest message moves the read
// position. With own messages at 12 and 15 and a foreign one at 18, the position becomes 15; if it
// was already 20 it stays.
void CsdkChatConversationTopic::ReadOwnMessages(
    const Conversation& conversation, const std::vector<std::shared_ptr<CsdkMsgStruct>>& messages) {
    if (!conversation) return;
    auto hub = Hub();
    const std::string self = hub ? hub->LocalUserUid() : std::string();
    int64_t newestOwn = 0;
    for (const auto& msg : messages)
        if (msg && msg->sequence > newestOwn && CsdkMsgStructUtil::IsMsgSelfSend(*msg, self))
            newestOwn = msg->sequence;
    // Zero means no own message with a positive sequence was found, so there is nothing to move.
    if (newestOwn == 0) return;
    const bool read =
        Edit(conversation, [&](const CsdkChatConversation& c) { return c.seq >= newestOwn; });
    if (!read) KeepReadSeq(conversation, newestOwn);
}

// --- updates -----------------------------------------------------------------------------

void CsdkChatConversationTopic::UpdateNewestConversationByMsgStruct(
    const Conversation& conversation, std::shared_ptr<CsdkMsgStruct> msg, bool notify) {
    LogHelper::LogTrack([&] {
        return "[CsdkChatConversationTopic.UpdateNewestConversationByMsgStruct(6)]  sessionMARK:" +
               (conversation ? conversation->Mark() : std::string());
    });
    if (!conversation || !msg) {
        LogHelper::Log([] { return "with empty cc or msg"; });
        return;
    }
    // The hub is asked for the user id before the record lock is taken, which keeps that call
    // outside the lock.
    auto hub = Hub();
    const std::string localUser = hub ? hub->LocalUserUid() : std::string();
    {
        vorn::MutexLock lock(m_records);
        if (m_disposed) return;
        // Only a message from someone else may refresh the profile; on an own message fromUser is
        // the local user and would replace the other side's profile. A conversation that has no
        // profile is not given one here.
        if (!CsdkMsgStructUtil::IsMsgSelfSend(*msg, localUser) && msg->fromUser &&
            conversation->UserProfile()) {
            conversation->SetUserProfile(*msg->fromUser);
        }
        SetNewestLocked(conversation, msg);
    }
    // Called after the block above has closed, because it takes m_records itself.
    UpdateNewestConversation(conversation);
    if (notify) NotifyNewMsgAllAndSave();
}

// Expects m_records to be held and both pointers to be set; UpdateNewestConversationByMsgStruct
// checks them first.
void CsdkChatConversationTopic::SetNewestLocked(const Conversation& conversation,
                                                const std::shared_ptr<CsdkMsgStruct>& msg) {
    // The newest is the highest sequence seen: a message delivered again, or one older than
    // what a snapshot or catch-up already brought, leaves it as it is.
    const auto& newest = conversation->NewestMsg;
    // With the newest at 50, a message with 48 stops here, while 50 or 51 goes on. Sequence 0
    // always passes, as it has no place in the order.
    if (msg->sequence != 0 && newest && msg->sequence < newest->sequence) return;
    // A message with sequence 0 changes the description and time below but does not become
    // NewestMsg, so later comparisons still use a real sequence.
    if (msg->sequence != 0) conversation->NewestMsg = msg;
    conversation->NewestSimpleDesc = CsdkMsgDescUtil::ConvertByMsgType(msg->msgType);
    conversation->NewestTime = msg->time;
    // While the conversation is still in m_firstSnapshotDue, its read position follows the newest
    // message: seq 10 with newest 51 becomes 51. Otherwise seq is left to KeepReadSeq.
    if (conversation->NewestMsg && m_firstSnapshotDue.count(conversation) != 0)
        conversation->seq = std::max(conversation->seq, conversation->NewestMsg->sequence);
}

// Stores the record under its session mark but leaves _mapping alone; Put is the step that also
// registers the mark.
void CsdkChatConversationTopic::UpdateNewestConversation(const Conversation& conversation) {
    if (!conversation) return;
    auto* cache = CacheOf(conversation->Type());
    if (!cache) {
        LogHelper::LogError(
            [&] { return "not support type " + vorn::chat::ToString(conversation->Type()); });
        return;
    }
    vorn::MutexLock lock(m_records);
    // Tested under the lock that Dispose holds while it sets the flag, so no record enters a cache
    // that has been disposed.
    if (m_disposed) return;
    cache->Set(conversation->SessionMark(), conversation);
}

// Puts the record back into its cache unless it is discarded. The status is read in a lock block
// of its own, which must end before UpdateNewestConversation locks again.
void CsdkChatConversationTopic::UpdateConversationAndSave(const Conversation& conversation,
                                                          const std::string& /*key*/) {
    if (!conversation) return;
    {
        vorn::MutexLock lock(m_records);
        if (conversation->ConversationStatus < 0) return;
    }
    UpdateNewestConversation(conversation);
}

void CsdkChatConversationTopic::NotifyNewMsgAllAndSave(const std::string& /*key*/) {
    LogHelper::LogTrack(
        [] { return "[CsdkChatConversationTopic.NotifyNewMsgAllAndSave(7)]  通知会话更新"; });
    // Reports at once instead of waiting for the frame notification, and only while the hub is
    // alive.
    if (Hub()) ReportAll();
}

// Touches the newest message only, and only if it has this id; an older message with the id is not
// searched for. Nothing is reported, so the change shows with the next report.
void CsdkChatConversationTopic::UpdateNewestConversationByMsgStructWithOut(
    const Conversation& conversation, const std::string& msgId) {
    if (!conversation) return;
    vorn::MutexLock lock(m_records);
    if (conversation->NewestMsg && conversation->NewestMsg->msgId == msgId)
        conversation->NewestMsg->status = 1;
}

// Sets the status and asks for a refresh. With -1 the record is not put back into its cache, and
// the full list sent by the refresh leaves it out; with 0 or more it is stored again and can be
// listed.
void CsdkChatConversationTopic::NotifyFrameRefreshANewStatus(const Conversation& conversation,
                                                             int32_t status) {
    if (!conversation) {
        LogHelper::Log([] { return "target is null"; });
        return;
    }
    {
        vorn::MutexLock lock(m_records);
        if (m_disposed) return;
        conversation->ConversationStatus = status;
    }
    UpdateConversationAndSave(conversation);
    FrameRefresh("00.Refresh");
}

void CsdkChatConversationTopic::RemoveLru() {
    _lruChatRoom.Remove(std::string());
}

void CsdkChatConversationTopic::Dispose() {
    {
        // The flag and the caches change under one lock, so an update running at the same time
        // either finishes before or sees m_disposed.
        vorn::MutexLock lock(m_records);
        m_disposed = true;
        m_firstSnapshotDue.clear();
        _lruSingle.Dispose();
        _lruChatRoom.Dispose();
        _lruCustomRoom.Dispose();
    }
    // The follow-ups are swapped out under their own mutex and called after it is released, so one
    // of them may queue another without blocking on that mutex.
    std::vector<AfterRefresh> due;
    {
        vorn::MutexLock lock(m_afterMutex);
        due.swap(m_afterRefresh);
    }
    // True tells a follow-up that it runs because of disposal and not after a refresh.
    for (auto& follow : due) follow(true);
}

bool CsdkChatConversationTopic::IsDisposed() const {
    vorn::MutexLock lock(m_records);
    return m_disposed;
}

// --- shared steps ------------------------------------------------------------------------

void CsdkChatConversationTopic::Put(CsdkChatConversationType type, const Conversation& conversation,
                                    const std::string& mark) {
    // Takes no lock itself. Cache and mapping are set in the same call, since a lookup by mark
    // needs both entries; with an empty mark the record can be reached by session mark only.
    auto* cache = CacheOf(type);
    if (!cache) return;
    const std::string sessionMark = conversation->SessionMark();
    cache->Set(sessionMark, conversation);
    if (!mark.empty()) _mapping.Set(mark, sessionMark);
}

// Expects m_records to be held, as it reads m_disposed directly.
bool CsdkChatConversationTopic::PutBackIfCached(const Conversation& conversation) {
    if (m_disposed) return false;
    auto* cache = CacheOf(conversation->Type());
    if (!cache) return false;
    const std::string sessionMark = conversation->SessionMark();
    auto cached = cache->Peek(sessionMark);
    // Compares the pointers, not the contents: a record that has left the cache, or was replaced
    // there by another object for the same session, must not overwrite what is cached now.
    if (!cached || *cached != conversation) return false;
    Put(conversation->Type(), conversation, conversation->Mark());
    return true;
}

void CsdkChatConversationTopic::FrameRefresh(const std::string& frameMark) {
    FrameRefresh(frameMark, nullptr);
}

void CsdkChatConversationTopic::FrameRefresh(const std::string& frameMark, AfterRefresh after) {
    auto hub = Hub();
    if (!hub) return;
    // Queued before the notification is requested, so the frame callback finds the follow-up even
    // if it runs right away.
    if (after) {
        vorn::MutexLock lock(m_afterMutex);
        m_afterRefresh.push_back(std::move(after));
    }
    // The callback holds a shared pointer, so the topic lives at least until the hub lets go of
    // it.
    hub->AddFrameNotify(frameMark, [self = shared_from_this()] {
        // After Dispose there is nothing to report, and the follow-ups waiting at that time have
        // already been called with true.
        if (self->IsDisposed()) return;
        self->ReportAll();
        std::vector<AfterRefresh> due;
        {
            vorn::MutexLock lock(self->m_afterMutex);
            // The swap empties the queue, so each follow-up runs once: if two requests lead to two
            // callbacks, the first takes both follow-ups and the second finds none. They run after
            // ReportAll, when the list has been handed over.
            due.swap(self->m_afterRefresh);
        }
        for (auto& follow : due) follow(false);
    });
}

// Copies the listed records under the lock and reports after releasing it, so the slot never
// receives a live record and is not called with m_records held.
void CsdkChatConversationTopic::ReportAll() const {
    ConversationList copies;
    {
        vorn::MutexLock lock(m_records);
        for (const auto& conversation : AllLocked()) copies.push_back(conversation->Copy());
    }
    CsdkRecentConversationDp::UpdateRecentConversationChange(
        CsdkChatCode::CODE_SUCCEED, CsdkRecentConversationOp::RefreshAll, std::move(copies), "");
}

// Uses the same RefreshAll operation as ReportAll, but with copies of just the given
// conversations, and without the status and Listable filters.
void CsdkChatConversationTopic::ReportList(const ConversationList& conversations) const {
    CsdkRecentConversationDp::UpdateRecentConversationChange(CsdkChatCode::CODE_SUCCEED,
                                                             CsdkRecentConversationOp::RefreshAll,
                                                             Snapshots(conversations), "");
}

}  // namespace vorn::chat
