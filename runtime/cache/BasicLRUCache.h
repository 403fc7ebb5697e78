#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <list>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "runtime/cache/CacheGuard.h"

namespace vorn::runtime {

// Least-recently-used map behind one reader-writer lock; the common body of VLRUCache and
// VTCache, which differ only in the console level of internal faults and in what they offer.
//
// Recency: writing a key (Set, each pair of SetRange) and reading it with TryGet make it the
// most recent; nothing else reorders. Only a write of a new key evicts, exactly one entry, the
// least recent. Map positions index the list so moves and evictions are O(1).
//
// Threads: every field is guarded by _locker; faults are logged after it is released. Pure
// readers share it. The platform's upgradeable read (look up, then raise to write on a hit)
// becomes the exclusive lock taken at once by every path that may reorder or write: nothing
// is ever raised while held, so two would-be upgraders cannot deadlock, and upgradeable
// holders were one at a time anyway.
template <class TKey, class TValue, engine::LogType FaultLevel, class Hash = std::hash<TKey>,
          class KeyEqual = std::equal_to<TKey>>
class BasicLRUCache {
public:
    static constexpr int32_t DefaultCapacity = 255;
    using Map = std::unordered_map<TKey, TValue, Hash, KeyEqual>;

    BasicLRUCache() : _capacity(DefaultCapacity) {}
    explicit BasicLRUCache(int32_t capacity) : _capacity(capacity <= 0 ? DefaultCapacity : capacity) {}
    BasicLRUCache(const BasicLRUCache&) = delete;
    BasicLRUCache& operator=(const BasicLRUCache&) = delete;

    void Set(const TKey& key, const TValue& value) {
        detail::Guarded(FaultLevel, [&] {
            std::unique_lock lock(_locker);
            SetLocked(key, value);
        });
    }

    // Each pair in the range's order gets the Set treatment, under one lock; a fault stops the
    // batch with the earlier pairs applied.
    template <class Range>
    void SetRange(const Range& items) {
        if (std::empty(items)) return;
        detail::Guarded(FaultLevel, [&] {
            std::unique_lock lock(_locker);
            for (const auto& [key, value] : items) SetLocked(key, value);
        });
    }
    void SetRange(std::initializer_list<std::pair<TKey, TValue>> items) {
        SetRange<std::initializer_list<std::pair<TKey, TValue>>>(items);
    }

    // A hit becomes the most recent.
    std::optional<TValue> TryGet(const TKey& key) {
        return detail::Guarded(FaultLevel, std::optional<TValue>{}, [&]() -> std::optional<TValue> {
            std::unique_lock lock(_locker);
            auto it = _dictionary.find(key);
            if (it == _dictionary.end()) return std::nullopt;
            _linkedList.splice(_linkedList.begin(), _linkedList, it->second.node);
            return it->second.value;
        });
    }

    // Recency unchanged.
    bool ContainsKey(const TKey& key) const {
        return detail::Guarded(FaultLevel, false, [&] {
            std::shared_lock lock(_locker);
            return _dictionary.find(key) != _dictionary.end();
        });
    }

    int32_t Count() const {
        std::shared_lock lock(_locker);
        return static_cast<int32_t>(_dictionary.size());
    }

    int32_t Capacity() const {
        std::shared_lock lock(_locker);
        return _capacity;
    }

    // Below 1 or unchanged: ignored. Lowering evicts from the least recent end.
    void Capacity(int32_t value) {
        if (value < 1) return;
        detail::Guarded(FaultLevel, [&] {
            std::unique_lock lock(_locker);
            if (value == _capacity) return;
            _capacity = value;
            while (static_cast<int64_t>(_linkedList.size()) > _capacity) EvictTail();
        });
    }

    // Snapshots taken under the lock, in the order keys were first stored (not recency);
    // empty after an internal fault.
    std::vector<TKey> Keys() const {
        return detail::Guarded(FaultLevel, std::vector<TKey>{}, [&] {
            std::shared_lock lock(_locker);
            std::vector<TKey> keys;
            keys.reserve(_dictionary.size());
            for (const auto* e : InsertionOrderLocked()) keys.push_back(e->first);
            return keys;
        });
    }

    std::vector<TValue> Values() const {
        return detail::Guarded(FaultLevel, std::vector<TValue>{}, [&] {
            std::shared_lock lock(_locker);
            std::vector<TValue> values;
            values.reserve(_dictionary.size());
            for (const auto* e : InsertionOrderLocked()) values.push_back(e->second.value);
            return values;
        });
    }

protected:
    struct Entry {
        TValue value;
        typename std::list<TKey>::iterator node;
        uint64_t stored;  // insertion number, for the snapshots' order
    };
    using Slot = typename std::unordered_map<TKey, Entry, Hash, KeyEqual>::value_type;

    // Caller holds _locker (shared is enough).
    std::vector<const Slot*> InsertionOrderLocked() const {
        std::vector<const Slot*> slots;
        slots.reserve(_dictionary.size());
        for (const auto& slot : _dictionary) slots.push_back(&slot);
        std::sort(slots.begin(), slots.end(),
                  [](const Slot* a, const Slot* b) { return a->second.stored < b->second.stored; });
        return slots;
    }

    // Caller holds _locker exclusively. Strong guarantee: a fault leaves map and list as they were.
    void SetLocked(const TKey& key, const TValue& value) {
        auto it = _dictionary.find(key);
        if (it != _dictionary.end()) {
            it->second.value = value;
            _linkedList.splice(_linkedList.begin(), _linkedList, it->second.node);
            return;
        }
        _linkedList.push_front(key);
        try {
            _dictionary.emplace(key, Entry{value, _linkedList.begin(), _stored++});
        } catch (...) {
            _linkedList.pop_front();
            throw;
        }
        if (static_cast<int64_t>(_linkedList.size()) > _capacity) EvictTail();
    }

    void EvictTail() {
        _dictionary.erase(_linkedList.back());
        _linkedList.pop_back();
    }

    bool RemoveLocked(const TKey& key) {
        auto it = _dictionary.find(key);
        if (it == _dictionary.end()) return false;
        auto node = it->second.node;
        _dictionary.erase(it);
        _linkedList.erase(node);
        return true;
    }

    void CleanLocked() {
        _dictionary.clear();
        _linkedList.clear();
    }

    mutable std::shared_mutex _locker;
    std::unordered_map<TKey, Entry, Hash, KeyEqual> _dictionary;
    std::list<TKey> _linkedList;  // head: most recently set or read
    int32_t _capacity;
    uint64_t _stored = 0;
};

}  // namespace vorn::runtime
