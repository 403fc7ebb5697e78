#pragma once

#include <cstdint>
#include <functional>
#include <iterator>
#include <vector>

#include "engine/core/ThreadSafety.h"
#include "runtime/cache/CacheGuard.h"
#include "runtime/collections/LinkedKeyMap.h"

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
    explicit VLRUHashSet(int32_t capacity)
        : _capacity(capacity <= 0 ? DefaultCapacity : capacity) {}
    VLRUHashSet(const VLRUHashSet&) = delete;
    VLRUHashSet& operator=(const VLRUHashSet&) = delete;

    void Set(const TKey& key) {
        detail::Guarded(engine::LogType::Error, [&] {
            vorn::WriterLock lock(_locker);
            if (!_members.Find(key)) AddAtHead(key);
        });
    }

    template <class Range>
    void SetRange(const Range& items) {
        if (std::empty(items)) return;
        detail::Guarded(engine::LogType::Error, [&] {
            vorn::WriterLock lock(_locker);
            for (const auto& key : items) {
                if (auto* member = _members.Find(key))
                    _members.MoveToFirst(*member);
                else
                    AddAtHead(key);
            }
        });
    }
    void SetRange(std::initializer_list<TKey> items) {
        SetRange<std::initializer_list<TKey>>(items);
    }

    // The newest element, or the default when empty.
    TKey FirstKey() const {
        vorn::ReaderLock lock(_locker);
        const auto& order = _members.Order();
        return order.empty() ? TKey{} : order.front();
    }

    bool Remove(const TKey& key) {
        vorn::WriterLock lock(_locker);
        return _members.Remove(key);
    }

    void Clean() {
        vorn::WriterLock lock(_locker);
        if (!_members.Empty()) _members.Clear();
    }

    bool ContainsKey(const TKey& key) const {
        return detail::Guarded(engine::LogType::Error, false, [&] {
            vorn::ReaderLock lock(_locker);
            return _members.Find(key) != nullptr;
        });
    }

    int32_t Count() const {
        vorn::ReaderLock lock(_locker);
        return static_cast<int32_t>(_members.Count());
    }

    int32_t Capacity() const {
        vorn::ReaderLock lock(_locker);
        return _capacity;
    }

    // Below 1 or unchanged: ignored. Lowering evicts from the tail.
    void Capacity(int32_t value) {
        if (value < 1) return;
        detail::Guarded(engine::LogType::Error, [&] {
            vorn::WriterLock lock(_locker);
            if (value == _capacity) return;
            _capacity = value;
            _members.TrimLast(_capacity);
        });
    }

    // A snapshot in the order elements joined the set (not recency order); empty after an
    // internal fault.
    std::vector<TKey> ToList() const {
        return detail::Guarded(engine::LogType::Error, std::vector<TKey>{}, [&] {
            vorn::ReaderLock lock(_locker);
            std::vector<TKey> items;
            items.reserve(_members.Count());
            for (const auto* slot : _members.InsertionOrder()) items.push_back(slot->first);
            return items;
        });
    }

private:
    struct NoPayload {};

    void AddAtHead(const TKey& key) REQUIRES(_locker) {
        _members.AddFirst(key, NoPayload{});
        _members.TrimLast(_capacity);
    }

    mutable vorn::SharedMutex _locker;
    // The set and its list (head: newest).
    detail::LinkedKeyMap<TKey, NoPayload, Hash, KeyEqual> _members GUARDED_BY(_locker);
    int32_t _capacity GUARDED_BY(_locker);
};

}  // namespace vorn::runtime
