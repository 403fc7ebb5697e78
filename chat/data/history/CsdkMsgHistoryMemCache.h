#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chat/data/history/CsdkMsgHistoryCache.h"
#include "chat/foundation/entities/CsdkMsgStruct.h"
#include "engine/core/ThreadSafety.h"

namespace vorn::chat {

// One page served from the memory cache.
struct CsdkMsgHistoryPage {
    std::vector<std::shared_ptr<CsdkMsgStruct>> messages;
    // The next cursor's sequence; -1 when the server must be asked (the cursor is not cached,
    // or nothing cached follows it without a gap), 0 when no cursor follows.
    int64_t sequence = 0;
    std::string nextCursorMsgId;
    std::shared_ptr<CsdkMsgStruct> nextCursorStruct;
};

// The newest messages of each conversation, by session mark ("0:", "1:" or "3:" and the
// target id), so that history pages can be served without asking the server. Each
// conversation keeps at most CsdkStaticSetting::MsgHistoryEachCacheSize messages (the setting
// when its cache is made), keyed by client message id; messages without one are not cached.
// Reads sort by sequence, highest first.
//
// Pages: a cursor is a message from the server (messages made on the device never are). A
// device message travels in the page of the server message just before it, so a page ends at
// its cursor and no message is served twice. A page also ends where the server messages stop
// following each other (a message whose prevMsgId names another than the next one cached: a
// message was missed, as when the link dropped), so the next page comes from the server.
//
// At most maxSessions conversations are cached (the history service gives the number of
// conversations the store holds): storing into one more drops the conversation written least
// recently, so memory is bounded by the cache sizes however many conversations come and go.
//
// Records arrive marked (self-sent flags are set by conversion and the builders); the cache
// never writes to a record, which other threads may be reading. Threads: any; one
// reader-writer lock guards the map and every conversation's cache.
class CsdkMsgHistoryMemCache {
public:
    using Msg = std::shared_ptr<CsdkMsgStruct>;
    using MsgList = std::vector<Msg>;

    static constexpr int32_t kDefaultMaxSessions = 255;
    // Below 1 means the default.
    explicit CsdkMsgHistoryMemCache(int32_t maxSessions = kDefaultMaxSessions);

    // True when a conversation cache exists, even an empty one.
    bool CacheHas(const std::string& sessionId) const;
    // At most size messages after the cursor (the newest without one).
    CsdkMsgHistoryPage CacheFetch(const std::string& sessionId, int32_t size,
                                  const std::string& cursorMsgId, bool reverse) const;
    // The cache's clock now: a reset asked for at this stamp keeps what is stored after it.
    uint64_t Stamp() const;
    // Replaces the conversation's cache with the messages (an empty one without). With the
    // stamp at which they were asked for, the messages cached since then stay beside them:
    // those that arrived while the messages were on their way.
    void CacheResetBySession(const std::string& sessionId, const MsgList& messages, bool reverse,
                             std::optional<uint64_t> askedAt = std::nullopt);
    // Adds a batch (the highest sequences, up to the capacity).
    void CacheAppend(const std::string& sessionId, const MsgList& messages, bool reverse);
    // Adds one message, which becomes the last stored.
    void CacheAddNewest(const std::string& sessionId, Msg msg);
    // The message most recently stored in the conversation's cache.
    Msg GetLast(const std::string& sessionId) const;
    bool CacheRemoveBySessionId(const std::string& sessionId);
    void Clear();

    int32_t SessionCount() const;
    int32_t MessageCount(const std::string& sessionId) const;

    // A copy sorted by sequence, highest first (equal sequences in their given order); empty
    // for an empty input.
    static MsgList SortMsgStructDiff(const MsgList& messages, bool reverse = false);

private:
    // Stores the messages from the lowest sequence to the highest, each with a new stamp.
    void StoreAscending(CsdkMsgHistoryCache& cache, const MsgList& sortedDescending)
        REQUIRES(_lock);
    // The conversation's slot (its cache null when new), now the most recently written; a new
    // one beyond the bound drops the least recently written conversation.
    std::unique_ptr<CsdkMsgHistoryCache>& Written(const std::string& sessionId) REQUIRES(_lock);

    struct Session {
        std::unique_ptr<CsdkMsgHistoryCache> cache;
        std::list<std::string>::iterator recency;  // its place in m_recency
    };
    const size_t m_maxSessions;
    mutable vorn::SharedMutex _lock;
    std::map<std::string, Session> _msgCache GUARDED_BY(_lock);
    // Session marks, the most recently written first.
    std::list<std::string> m_recency GUARDED_BY(_lock);
    uint64_t m_clock GUARDED_BY(_lock) = 0;
};

}  // namespace vorn::chat
