/*
 * Holds the message caches of a limited number of conversations behind one reader-writer lock and
 * cuts pages out of them. Writers get a conversation's slot through Written, which also marks it
 * as most recently written and drops the one written longest ago when there are too many. Each
 * stored message takes the next value of a shared clock, and a reset uses that to keep what
 * arrived after its request was sent. CacheFetch copies the messages under the lock and works out
 * the page on the copy.
 */
#include "chat/data/history/CsdkMsgHistoryMemCache.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "chat/data/history/CsdkMsgStructSearchUtil.h"
#include "chat/foundation/logging/LogHelper.h"
#include "chat/foundation/settings/CsdkStaticSetting.h"

namespace vorn::chat {
namespace {

constexpr const char* kFirstPrevMsgId = "Last";

bool IsNetwork(const CsdkMsgHistoryMemCache::Msg& msg) {
    return msg->m_messageType == CsdkMsgFromEnum::Network;
}

// Whether older is the server message right before newer. Unknown links are taken as
// following; the conversation's first message has none before it.
bool Follows(const CsdkMsgStruct& newer, const CsdkMsgStruct& older) {
    if (newer.prevMsgId.empty()) return true;
    if (newer.prevMsgId == kFirstPrevMsgId) return false;
    return newer.prevMsgId == older.msgId;
}

bool EmptySession(const std::string& sessionId) {
    if (!sessionId.empty()) return false;
    LogHelper::LogError([] { return "sessionId is empty"; });
    return true;
}

}  // namespace

// Returns a new list with the highest sequence first and leaves out null entries, so code that
// works on the result can dereference each message. Equal sequences keep their input order. The
// direction flag has no effect.
CsdkMsgHistoryMemCache::MsgList CsdkMsgHistoryMemCache::SortMsgStructDiff(const MsgList& messages,
                                                                          bool /*reverse*/) {
    MsgList sorted;
    sorted.reserve(messages.size());
    for (const auto& msg : messages)
        if (msg) sorted.push_back(msg);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Msg& a, const Msg& b) { return a->sequence > b->sequence; });
    return sorted;
}

// Stores from the lowest sequence up, so the highest comes last and becomes the cache's Seq if it
// is kept. Messages without a client id have no key and are skipped. The caller holds the writer
// lock, or owns the cache and the lock, because the clock moves with each store.
void CsdkMsgHistoryMemCache::StoreAscending(CsdkMsgHistoryCache& cache,
                                            const MsgList& sortedDescending) {
    for (auto it = sortedDescending.rbegin(); it != sortedDescending.rend(); ++it)
        if (!(*it)->clientMsgId.empty()) cache.Set((*it)->clientMsgId, *it, ++m_clock);
}

CsdkMsgHistoryMemCache::CsdkMsgHistoryMemCache(int32_t maxSessions)
    : m_maxSessions(static_cast<size_t>(maxSessions < 1 ? kDefaultMaxSessions : maxSessions)) {}

// Needs the writer lock. The slot of a new session is null, and the caller must fill it before it
// releases the lock, since the readers dereference the cache of any session they find.
std::unique_ptr<CsdkMsgHistoryCache>& CsdkMsgHistoryMemCache::Written(
    const std::string& sessionId) {
    auto [found, added] = _msgCache.try_emplace(sessionId);
    if (added) {
        m_recency.push_front(sessionId);
        found->second.recency = m_recency.begin();
    } else {
        // Splicing moves the list node itself, so the iterator kept in the entry stays valid.
        // Reads do not come through here and so do not protect a session from being dropped.
        m_recency.splice(m_recency.begin(), m_recency, found->second.recency);
    }
    // The session just written is at the front and the limit is at least 1, so the back is a
    // different one. With a limit of 2 and A written before B, writing C drops A. The map entry
    // goes first because its key is read from the list.
    if (_msgCache.size() > m_maxSessions) {
        _msgCache.erase(m_recency.back());
        m_recency.pop_back();
    }
    return found->second.cache;
}

// Whatever is stored after this call gets a higher stamp than the value returned.
uint64_t CsdkMsgHistoryMemCache::Stamp() const {
    vorn::ReaderLock lock(_lock);
    return m_clock;
}

// A session that was reset with an empty list also counts as present, although a fetch then finds
// no messages.
bool CsdkMsgHistoryMemCache::CacheHas(const std::string& sessionId) const {
    if (EmptySession(sessionId)) return false;
    vorn::ReaderLock lock(_lock);
    return _msgCache.count(sessionId) != 0;
}

void CsdkMsgHistoryMemCache::CacheResetBySession(const std::string& sessionId,
                                                 const MsgList& messages, bool reverse,
                                                 std::optional<uint64_t> askedAt) {
    if (EmptySession(sessionId)) return;
    LogHelper::Log([&] { return "sessionId: " + sessionId; });
    MsgList sorted = SortMsgStructDiff(messages, reverse);
    // The new cache is built aside and put in place at the end, so the old one can still be read
    // for its later messages.
    auto cache =
        std::make_unique<CsdkMsgHistoryCache>(CsdkStaticSetting::MsgHistoryEachCacheSize());
    vorn::WriterLock lock(_lock);
    auto& current = Written(sessionId);
    // If the request was made at stamp 40 and a message was stored at 41 while it travelled, that
    // message joins the reply's list. When both hold a client id, the copy with the higher
    // sequence is stored last and wins; at equal sequences it is the reply's copy.
    if (askedAt && current) {
        // Each message once: the cache keys them by client id.
        const MsgList since = current->StoredAfter(*askedAt);
        if (!since.empty()) {
            sorted.insert(sorted.end(), since.begin(), since.end());
            sorted = SortMsgStructDiff(sorted);
        }
    }
    StoreAscending(*cache, sorted);
    current = std::move(cache);
}

void CsdkMsgHistoryMemCache::CacheAppend(const std::string& sessionId, const MsgList& messages,
                                         bool reverse) {
    LogHelper::LogTrack([&] {
        return "[CsdkMsgHistoryMemCache.CacheAppend] 压入历史消息缓存,=>sessionId=>" + sessionId;
    });
    if (EmptySession(sessionId)) return;
    if (messages.empty()) {
        LogHelper::LogError([] { return "appendList is empty or count is 0"; });
        return;
    }
    LogHelper::Log([&] { return "sessionId: " + sessionId; });
    MsgList sorted = SortMsgStructDiff(messages, reverse);
    const auto capacity = static_cast<size_t>(CsdkStaticSetting::MsgHistoryEachCacheSize());
    // The list runs from the highest sequence down, so the cut drops the oldest messages.
    if (sorted.size() > capacity) sorted.resize(capacity);
    vorn::WriterLock lock(_lock);
    auto& cache = Written(sessionId);
    if (!cache) {
        cache = std::make_unique<CsdkMsgHistoryCache>(static_cast<int32_t>(capacity));
        StoreAscending(*cache, sorted);
        return;
    }
    // Read before storing, because the count afterwards would include the new messages.
    const bool hadMessages = cache->Count() > 0;
    if (!hadMessages) {
        LogHelper::LogTrack([&] {
            return "[CsdkMsgHistoryMemCache.SortMsgStructDiff]  消息排序=>sessionId:" + sessionId;
        });
    }
    StoreAscending(*cache, sorted);
    for (const auto& msg : sorted) {
        if (msg->clientMsgId.empty()) continue;
        if (hadMessages)
            LogHelper::Log([&] {
                return "4_msgCache.update   ===>" + sessionId + "   content:" + msg->content;
            });
        else
            LogHelper::LogError([&] {
                return "2_msgCache.update   ===>" + sessionId + "   content:" + msg->content;
            });
    }
}

// Stores one message without touching the others, and creates the session's cache if there is
// none. In a full cache, a message older than all those kept is not retained.
void CsdkMsgHistoryMemCache::CacheAddNewest(const std::string& sessionId, Msg msg) {
    if (EmptySession(sessionId) || !msg) return;
    if (msg->clientMsgId.empty()) {
        LogHelper::LogError([] { return "msg.clientMsgId is empty"; });
        return;
    }
    // Noted under the lock and used after it, so the log text is built without holding up other
    // threads.
    bool existed = true;
    {
        vorn::WriterLock lock(_lock);
        auto& cache = Written(sessionId);
        if (!cache) {
            existed = false;
            cache =
                std::make_unique<CsdkMsgHistoryCache>(CsdkStaticSetting::MsgHistoryEachCacheSize());
        }
        cache->Set(msg->clientMsgId, msg, ++m_clock);
    }
    LogHelper::LogError([&] {
        return std::string(existed ? "0_msgCache.update   ===>" : "1_msgCache.update   ===>") +
               sessionId + "   content:" + msg->content;
    });
}

CsdkMsgHistoryMemCache::Msg CsdkMsgHistoryMemCache::GetLast(const std::string& sessionId) const {
    vorn::ReaderLock lock(_lock);
    auto found = _msgCache.find(sessionId);
    return found == _msgCache.end() ? nullptr : found->second.cache->Seq();
}

bool CsdkMsgHistoryMemCache::CacheRemoveBySessionId(const std::string& sessionId) {
    if (sessionId.empty()) {
        LogHelper::LogError([] { return "CsdkMsgHistoryMemCache.CacheRemoveBySessionId"; });
        return false;
    }
    vorn::WriterLock lock(_lock);
    auto found = _msgCache.find(sessionId);
    if (found == _msgCache.end()) return false;
    // The list node goes first, because the iterator to it lives in the map entry erased next.
    m_recency.erase(found->second.recency);
    _msgCache.erase(found);
    return true;
}

void CsdkMsgHistoryMemCache::Clear() {
    vorn::WriterLock lock(_lock);
    // The entries hold iterators into the list, so both are emptied under the same lock.
    _msgCache.clear();
    m_recency.clear();
}

int32_t CsdkMsgHistoryMemCache::SessionCount() const {
    vorn::ReaderLock lock(_lock);
    return static_cast<int32_t>(_msgCache.size());
}

int32_t CsdkMsgHistoryMemCache::MessageCount(const std::string& sessionId) const {
    vorn::ReaderLock lock(_lock);
    auto found = _msgCache.find(sessionId);
    return found == _msgCache.end() ? 0 : found->second.cache->Count();
}

// Three outcomes: a default page for bad arguments or an empty cache, sequence -1 when the cache
// cannot continue from the cursor, and otherwise a page whose cursor is its last server message.
CsdkMsgHistoryPage CsdkMsgHistoryMemCache::CacheFetch(const std::string& sessionId, int32_t size,
                                                      const std::string& cursorMsgId,
                                                      bool reverse) const {
    CsdkMsgHistoryPage page;
    if (EmptySession(sessionId)) return page;
    if (size < 1) {
        LogHelper::LogError([] { return "size is less than 1"; });
        return page;
    }
    MsgList ordered;
    {
        vorn::ReaderLock lock(_lock);
        auto found = _msgCache.find(sessionId);
        if (found == _msgCache.end() || found->second.cache->Count() == 0) return page;
        // The copied list shares the messages but not the cache, so the lock can be released
        // before the search.
        ordered = SortMsgStructDiff(found->second.cache->Values());
    }
    const size_t n = ordered.size();

    size_t from = 0;
    if (!cursorMsgId.empty()) {
        // The cursor is searched among server messages alone, and positions leads back to the full
        // list. For server 9, device, server 8, server 7 the positions are 0, 2 and 3; cursor 9 is
        // found at 0, the device message is skipped, and the page starts at index 2.
        MsgList network;
        std::vector<size_t> positions;
        for (size_t i = 0; i < n; ++i) {
            if (!IsNetwork(ordered[i])) continue;
            network.push_back(ordered[i]);
            positions.push_back(i);
        }
        const int32_t found = CsdkMsgStructSearchUtil::BinarySearchIndexByMsgId(
            network, cursorMsgId, 0, static_cast<int32_t>(network.size()), !reverse);
        if (found >= 0) {
            const size_t at = positions[static_cast<size_t>(found)];
            // The device messages after the cursor went out with the cursor's page.
            from = at + 1;
            while (from < n && !IsNetwork(ordered[from])) ++from;
            // A known link that does not match means messages are missing between the two, so the
            // cache must not bridge them and the service is asked.
            if (from < n && !Follows(*ordered[at], *ordered[from])) from = n;
        } else {
            from = n;
        }
        if (from >= n) {
            page.sequence = -1;
            page.messages = std::move(ordered);
            return page;
        }
    }

    // At least size messages, at least one from the server (when any is left), and then the
    // device messages that travel with the last of them; never across a gap.
    size_t end = from;
    std::optional<size_t> lastNetwork;
    while (end < n) {
        if (IsNetwork(ordered[end])) {
            // Only a server message can end the page, so device messages stay with the server
            // message before them. For device, server 8, device, server 6 and size 1, the page
            // takes the first three: no server message had come before 8, and 6 stops it because 3
            // is at least 1. The cursor is then 8, and the next page starts at 6.
            if (lastNetwork && (end - from >= static_cast<size_t>(size) ||
                                !Follows(*ordered[*lastNetwork], *ordered[end])))
                break;
            lastNetwork = end;
        }
        ++end;
    }
    page.messages.assign(ordered.begin() + static_cast<std::ptrdiff_t>(from),
                         ordered.begin() + static_cast<std::ptrdiff_t>(end));
    // If just device messages were left, the cursor fields keep their defaults, which HistoryPull
    // treats as the end of the history when the sequence is 0.
    if (lastNetwork) {
        page.nextCursorStruct = ordered[*lastNetwork];
        page.nextCursorMsgId = page.nextCursorStruct->msgId;
        page.sequence = page.nextCursorStruct->sequence;
    }
    return page;
}

}  // namespace vorn::chat
