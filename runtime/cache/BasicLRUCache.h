#pragma once

#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/ThreadSafety.h"
#include "runtime/cache/CacheGuard.h"
#include "runtime/collections/BoundedLinkedStore.h"

namespace vorn::runtime {

// Least-recently-used map behind one lock; the common body of VLRUCache and
// VTCache, which differ only in the console level of internal faults and in what they offer.
//
// Recency: writing a key (Set, each pair of SetRange) and reading it with TryGet make it the
// most recent (the head); nothing else reorders. Only a write of a new key evicts, exactly one
// entry, the least recent (the tail). Map positions index the list so moves and evictions are O(1).
//
// Threads: every field is guarded by _locker, a plain mutex; faults are logged after it is
// released. Nearly every use reorders (a hit moves its key to the head), so a reader-writer
// lock would be taken exclusively almost always, at about twice the cost of a plain one; the
// rare pure readers take the same lock.
template <class TKey, class TValue, engine::LogKind FaultLevel, class Hash = std::hash<TKey>,
          class KeyEqual = std::equal_to<TKey>>
class BasicLRUCache : public detail::BoundedLinkedStore<TKey, TValue, Hash, KeyEqual, FaultLevel,
                                                        detail::EvictEnd::Last> {
    using Base = detail::BoundedLinkedStore<TKey, TValue, Hash, KeyEqual, FaultLevel,
                                            detail::EvictEnd::Last>;

public:
    using Map = std::unordered_map<TKey, TValue, Hash, KeyEqual>;

    BasicLRUCache() = default;
    explicit BasicLRUCache(int32_t capacity) : Base(capacity) {}

    void Set(const TKey& key, const TValue& value) {
        detail::Guarded(FaultLevel, [&] {
            vorn::MutexLock lock(_locker);
            SetLocked(key, value);
        });
    }

    // Each pair in the range's order gets the Set treatment, under one lock; a fault stops the
    // batch with the earlier pairs applied.
    template <class Range>
    void SetRange(const Range& items) {
        if (std::empty(items)) return;
        detail::Guarded(FaultLevel, [&] {
            vorn::MutexLock lock(_locker);
            for (const auto& [key, value] : items) SetLocked(key, value);
        });
    }
    void SetRange(std::initializer_list<std::pair<TKey, TValue>> items) {
        SetRange<std::initializer_list<std::pair<TKey, TValue>>>(items);
    }

    // A hit becomes the most recent.
    std::optional<TValue> TryGet(const TKey& key) {
        // Filled while the lock is held: building the answer after the unlock cost about a
        // fifth of a hit on one thread.
        std::optional<TValue> found;
        detail::Guarded(FaultLevel, [&] {
            vorn::MutexLock lock(_locker);
            auto* entry = _entries.Find(key);
            if (!entry) return;
            _entries.MoveToFirst(*entry);
            found.emplace(entry->payload);
        });
        return found;
    }

    // Snapshots taken under the lock, in the order keys were first stored (not recency);
    // empty after an internal fault.
    std::vector<TKey> Keys() const {
        return detail::Guarded(FaultLevel, std::vector<TKey>{}, [&] {
            vorn::MutexLock lock(_locker);
            std::vector<TKey> keys;
            keys.reserve(_entries.Count());
            for (const auto* e : _entries.InsertionOrder()) keys.push_back(e->first);
            return keys;
        });
    }

    std::vector<TValue> Values() const {
        return detail::Guarded(FaultLevel, std::vector<TValue>{}, [&] {
            vorn::MutexLock lock(_locker);
            std::vector<TValue> values;
            values.reserve(_entries.Count());
            for (const auto* e : _entries.InsertionOrder()) values.push_back(e->second.payload);
            return values;
        });
    }

protected:
    // Strong guarantee: a fault leaves the entries as they were.
    void SetLocked(const TKey& key, const TValue& value) REQUIRES(_locker) {
        if (auto* entry = _entries.Find(key)) {
            entry->payload = value;
            _entries.MoveToFirst(*entry);
            return;
        }
        _entries.AddFirst(key, value);
        this->TrimLocked();
    }

    // The entries and their recency list (head: most recently set or read).
    using Base::_entries;
    using Base::_locker;
};

}  // namespace vorn::runtime
