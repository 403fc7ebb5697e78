#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "chat/foundation/entities/CsdkMsgStruct.h"

namespace vorn::chat {

// One conversation's cached messages by client message id, at most Capacity of them. A new id
// beyond the capacity drops the message with the lowest sequence (the earliest stored among
// equal sequences), so the cache always holds the newest messages it was given, without holes
// that an eviction by arrival order could leave when batches arrive newest first. Storing a
// present id replaces its message in place. Seq is the message most recently stored and kept.
// Each message carries the stamp it was last stored with (the memory cache's clock).
// Threads: no lock of its own; the memory cache's lock guards every use.
class CsdkMsgHistoryCache {
public:
    using Msg = std::shared_ptr<CsdkMsgStruct>;

    // A capacity below 1 holds one message.
    explicit CsdkMsgHistoryCache(int32_t capacity);

    void Set(const std::string& clientMsgId, Msg msg, uint64_t stamp);
    int32_t Count() const { return static_cast<int32_t>(m_entries.size()); }
    int32_t Capacity() const { return m_capacity; }
    // Lowest sequence first.
    std::vector<Msg> Values() const;
    // The messages last stored with a stamp above the given one, lowest sequence first.
    std::vector<Msg> StoredAfter(uint64_t stamp) const;
    const Msg& Seq() const { return m_seq; }

private:
    // (sequence when stored, storing order, client id): the eviction order.
    using Rank = std::tuple<int64_t, uint64_t, std::string>;
    struct Entry {
        Msg msg;
        Rank rank;
        uint64_t stamp = 0;
    };

    int32_t m_capacity;
    uint64_t m_stored = 0;
    std::unordered_map<std::string, Entry> m_entries;
    std::set<Rank> m_ranks;
    Msg m_seq;
};

}  // namespace vorn::chat
