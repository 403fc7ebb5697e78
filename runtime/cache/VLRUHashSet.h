#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <list>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

#include "runtime/cache/CacheGuard.h"

namespace vorn::runtime {

// Bounded set of keys that forgets the oldest-placed element when a new one does not fit.
// The two ways in differ on purpose: Set leaves an element that is already present where it
// is, SetRange moves it to the head. Threads: every field is guarded by _locker (readers
// share it); internal faults are logged at error level after the lock is released.
template <class TKey, class Hash = std::hash<TKey>, class KeyEqual = std::equal_to<TKey>>
class VLRUHashSet {
public:
    static constexpr int32_t DefaultCapacity = 255;

    VLRUHashSet() : _capacity(DefaultCapacity) {}
    explicit VLRUHashSet(int32_t capacity) : _capacity(capacity <= 0 ? DefaultCapacity : capacity) {}
    VLRUHashSet(const VLRUHashSet&) = delete;
    VLRUHashSet& operator=(const VLRUHashSet&) = delete;

    void Set(const TKey& key) {
        detail::Guarded(engine::LogType::Error, [&] {
            std::unique_lock lock(_locker);
            if (_dictionary.find(key) == _dictionary.end()) AddAtHead(key);
        });
    }

    template <class Range>
    void SetRange(const Range& items) {
        if (std::empty(items)) return;
        detail::Guarded(engine::LogType::Error, [&] {
            std::unique_lock lock(_locker);
            for (const auto& key : items) {
                auto it = _dictionary.find(key);
                if (it == _dictionary.end())
                    AddAtHead(key);
                else
                    _linkedList.splice(_linkedList.begin(), _linkedList, it->second.node);
            }
        });
    }
    void SetRange(std::initializer_list<TKey> items) { SetRange<std::initializer_list<TKey>>(items); }

    // The newest element, or the default when empty.
    TKey FirstKey() const {
        std::shared_lock lock(_locker);
        return _linkedList.empty() ? TKey{} : _linkedList.front();
    }

    bool Remove(const TKey& key) {
        std::unique_lock lock(_locker);
        auto it = _dictionary.find(key);
        if (it == _dictionary.end()) return false;
        auto node = it->second.node;
        _dictionary.erase(it);
        _linkedList.erase(node);
        return true;
    }

    void Clean() {
        std::unique_lock lock(_locker);
        if (_dictionary.empty()) return;
        _dictionary.clear();
        _linkedList.clear();
    }

    bool ContainsKey(const TKey& key) const {
        return detail::Guarded(engine::LogType::Error, false, [&] {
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

    // Below 1 or unchanged: ignored. Lowering evicts from the tail.
    void Capacity(int32_t value) {
        if (value < 1) return;
        detail::Guarded(engine::LogType::Error, [&] {
            std::unique_lock lock(_locker);
            if (value == _capacity) return;
            _capacity = value;
            while (static_cast<int64_t>(_linkedList.size()) > _capacity) EvictTail();
        });
    }

    // A snapshot in the order elements joined the set (not recency order); empty after an
    // internal fault.
    std::vector<TKey> ToList() const {
        return detail::Guarded(engine::LogType::Error, std::vector<TKey>{}, [&] {
            std::shared_lock lock(_locker);
            std::vector<const Slot*> slots;
            slots.reserve(_dictionary.size());
            for (const auto& slot : _dictionary) slots.push_back(&slot);
            std::sort(slots.begin(), slots.end(),
                      [](const Slot* a, const Slot* b) { return a->second.stored < b->second.stored; });
            std::vector<TKey> items;
            items.reserve(slots.size());
            for (const auto* slot : slots) items.push_back(slot->first);
            return items;
        });
    }

private:
    void AddAtHead(const TKey& key) {
        _linkedList.push_front(key);
        try {
            _dictionary.emplace(key, Member{_linkedList.begin(), _stored++});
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

    struct Member {
        typename std::list<TKey>::iterator node;
        uint64_t stored;  // insertion number, for ToList's order
    };
    using Slot = typename std::unordered_map<TKey, Member, Hash, KeyEqual>::value_type;

    mutable std::shared_mutex _locker;
    std::unordered_map<TKey, Member, Hash, KeyEqual> _dictionary;  // the set
    std::list<TKey> _linkedList;                                   // head: newest
    int32_t _capacity;
    uint64_t _stored = 0;
};

}  // namespace vorn::runtime
