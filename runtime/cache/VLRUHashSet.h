#pragma once

#include <cstdint>
#include <functional>
#include <iterator>
#include <vector>

#include "engine/core/ThreadSafety.h"
#include "runtime/cache/CacheGuard.h"
#include "runtime/collections/BoundedLinkedStore.h"

namespace vorn::runtime {

namespace detail {
struct NoPayload {};
}  // namespace detail

// Bounded set of keys that forgets the oldest-placed element when a new one does not fit.
// The two ways in differ on purpose: Set leaves an element that is already present where it
// is, SetRange moves it to the head. Threads: every field is guarded by _locker; internal faults
// are logged at error level after the lock is released.
template <class TKey, class Hash = std::hash<TKey>, class KeyEqual = std::equal_to<TKey>>
class VLRUHashSet
    : public detail::BoundedLinkedStore<TKey, detail::NoPayload, Hash, KeyEqual,
                                        engine::LogKind::Error, detail::EvictEnd::Last> {
    using Base = detail::BoundedLinkedStore<TKey, detail::NoPayload, Hash, KeyEqual,
                                            engine::LogKind::Error, detail::EvictEnd::Last>;

public:
    VLRUHashSet() = default;
    explicit VLRUHashSet(int32_t capacity) : Base(capacity) {}

    void Set(const TKey& key) {
        detail::Guarded(engine::LogKind::Error, [&] {
            vorn::MutexLock lock(_locker);
            if (!_entries.Find(key)) AddAtHead(key);
        });
    }

    template <class Range>
    void SetRange(const Range& items) {
        if (std::empty(items)) return;
        detail::Guarded(engine::LogKind::Error, [&] {
            vorn::MutexLock lock(_locker);
            for (const auto& key : items) {
                if (auto* member = _entries.Find(key))
                    _entries.MoveToFirst(*member);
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
        vorn::MutexLock lock(_locker);
        const auto& order = _entries.Order();
        return order.empty() ? TKey{} : order.front();
    }

    bool Remove(const TKey& key) {
        vorn::MutexLock lock(_locker);
        return _entries.Remove(key);
    }

    void Clean() {
        vorn::MutexLock lock(_locker);
        if (!_entries.Empty()) _entries.Clear();
    }

    // A snapshot in the order elements joined the set (not recency order); empty after an
    // internal fault.
    std::vector<TKey> ToList() const {
        return detail::Guarded(engine::LogKind::Error, std::vector<TKey>{}, [&] {
            vorn::MutexLock lock(_locker);
            std::vector<TKey> items;
            items.reserve(_entries.Count());
            for (const auto* slot : _entries.InsertionOrder()) items.push_back(slot->first);
            return items;
        });
    }

private:
    void AddAtHead(const TKey& key) REQUIRES(_locker) {
        _entries.AddFirst(key, detail::NoPayload{});
        this->TrimLocked();
    }

    // The set and its list (head: newest).
    using Base::_entries;
    using Base::_locker;
};

}  // namespace vorn::runtime
