/*
 * Keeps a conversation's messages in a map by client id, beside a set of ranks that orders them by
 * sequence. Set writes both together, so each entry has exactly one rank; eviction takes the set's
 * first rank, and the listing methods walk the set and look each message up in the map.
 */
#include "chat/data/history/CsdkMsgHistoryCache.h"

#include <algorithm>
#include <utility>

namespace vorn::chat {

CsdkMsgHistoryCache::CsdkMsgHistoryCache(int32_t capacity) : m_capacity(std::max(capacity, 1)) {}

void CsdkMsgHistoryCache::Set(const std::string& clientMsgId, Msg msg, uint64_t stamp) {
    if (!msg) return;
    if (auto found = m_entries.find(clientMsgId); found != m_entries.end()) {
        // The same storing order: a replaced message keeps its place among equal sequences.
        Entry& entry = found->second;
        // The set is ordered by rank, so the old rank must leave it before the sequence changes,
        // or it could not be found again.
        m_ranks.erase(entry.rank);
        std::get<0>(entry.rank) = msg->sequence;
        m_ranks.insert(entry.rank);
        entry.msg = msg;
        entry.stamp = stamp;
        m_seq = std::move(msg);
        return;
    }
    Rank rank{msg->sequence, m_stored++, clientMsgId};
    m_ranks.insert(rank);
    m_entries.emplace(clientMsgId, Entry{msg, rank, stamp});
    // With capacity 2 and sequences 5 and 9, storing 7 drops 5, while storing 3 drops 3 itself.
    if (static_cast<int32_t>(m_entries.size()) > m_capacity) {
        const std::string lowest = std::get<2>(*m_ranks.begin());
        m_ranks.erase(m_ranks.begin());
        m_entries.erase(lowest);
        // A new message older than everything kept is not kept, and Seq stays what it was.
        if (lowest == clientMsgId) return;
    }
    m_seq = std::move(msg);
}

std::vector<CsdkMsgHistoryCache::Msg> CsdkMsgHistoryCache::Values() const {
    std::vector<Msg> values;
    values.reserve(m_entries.size());
    for (const auto& rank : m_ranks) values.push_back(m_entries.at(std::get<2>(rank)).msg);
    return values;
}

std::vector<CsdkMsgHistoryCache::Msg> CsdkMsgHistoryCache::StoredAfter(uint64_t stamp) const {
    std::vector<Msg> values;
    for (const auto& rank : m_ranks) {
        const Entry& entry = m_entries.at(std::get<2>(rank));
        if (entry.stamp > stamp) values.push_back(entry.msg);
    }
    return values;
}

}  // namespace vorn::chat
