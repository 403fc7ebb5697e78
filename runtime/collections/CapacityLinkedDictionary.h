#pragma once

#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/ThreadSafety.h"
#include "runtime/collections/BoundedLinkedStore.h"

namespace vorn::runtime {

// Bounded map that forgets its oldest inserted key when a new key does not fit. Only the
// arrival of a new key evicts; reads and updates of a present key never move it.
// Threads: every field is guarded by _locker;
// internal faults are logged at error level after the lock is released.
template <class TKey, class TValue, class Hash = std::hash<TKey>,
          class KeyEqual = std::equal_to<TKey>>
class CapacityLinkedDictionary
    : public detail::BoundedLinkedStore<TKey, TValue, Hash, KeyEqual, engine::LogKind::Error,
                                        detail::EvictEnd::First> {
    using Base = detail::BoundedLinkedStore<TKey, TValue, Hash, KeyEqual, engine::LogKind::Error,
                                            detail::EvictEnd::First>;

public:
    using Map = std::unordered_map<TKey, TValue, Hash, KeyEqual>;

    CapacityLinkedDictionary() = default;
    explicit CapacityLinkedDictionary(int32_t capacity) : Base(capacity) {}
    virtual ~CapacityLinkedDictionary() = default;

    virtual void Dispose() {
        vorn::MutexLock lock(_locker);
        _entries.Clear();
    }

    // Derived caches may add to it; SetRange keeps to this base rule whatever they do.
    virtual void Set(const TKey& key, const TValue& value) {
        detail::Guarded(engine::LogKind::Error, [&] {
            vorn::MutexLock lock(_locker);
            SetLocked(key, value);
        });
    }

    template <class Range>
    void SetRange(const Range& items) {
        if (std::empty(items)) return;
        detail::Guarded(engine::LogKind::Error, [&] {
            vorn::MutexLock lock(_locker);
            for (const auto& [key, value] : items) SetLocked(key, value);
        });
    }
    void SetRange(std::initializer_list<std::pair<TKey, TValue>> items) {
        SetRange<std::initializer_list<std::pair<TKey, TValue>>>(items);
    }

    // The order never changes.
    std::optional<TValue> TryGet(const TKey& key) const {
        return detail::Guarded(engine::LogKind::Error, std::optional<TValue>{},
                               [&]() -> std::optional<TValue> {
                                   vorn::MutexLock lock(_locker);
                                   const auto* entry = _entries.Find(key);
                                   if (!entry) return std::nullopt;
                                   return entry->payload;
                               });
    }

    bool Remove(const TKey& key) {
        vorn::MutexLock lock(_locker);
        return _entries.Remove(key);
    }

    void Clean() {
        vorn::MutexLock lock(_locker);
        if (!_entries.Empty()) _entries.Clear();
    }

    // Oldest inserted; defaults when empty.
    TKey FirstKey() const {
        vorn::MutexLock lock(_locker);
        return _entries.Empty() ? TKey{} : _entries.Order().front();
    }
    TValue FirstValue() const {
        vorn::MutexLock lock(_locker);
        return _entries.Empty() ? TValue{} : ValueOf(_entries.Order().front());
    }
    // Newest inserted; defaults when empty.
    TKey LastKey() const {
        vorn::MutexLock lock(_locker);
        return _entries.Empty() ? TKey{} : _entries.Order().back();
    }
    TValue LastValue() const {
        vorn::MutexLock lock(_locker);
        return _entries.Empty() ? TValue{} : ValueOf(_entries.Order().back());
    }

    // Keys oldest first; empty after an internal fault.
    std::vector<TKey> LinkKeys() const {
        return detail::Guarded(engine::LogKind::Error, std::vector<TKey>{}, [&] {
            vorn::MutexLock lock(_locker);
            const auto& order = _entries.Order();
            return std::vector<TKey>(order.begin(), order.end());
        });
    }

    // Snapshots taken under the lock, in insertion order; empty after an internal fault.
    std::vector<TKey> Keys() const { return LinkKeys(); }

    std::vector<TValue> Values() const {
        return detail::Guarded(engine::LogKind::Error, std::vector<TValue>{}, [&] {
            vorn::MutexLock lock(_locker);
            std::vector<TValue> values;
            values.reserve(_entries.Count());
            for (const auto& key : _entries.Order()) values.push_back(_entries.Find(key)->payload);
            return values;
        });
    }

    // A copy of the entries; nothing when there are none (or after an internal fault).
    std::optional<Map> CopyDic() const {
        return detail::Guarded(engine::LogKind::Error, std::optional<Map>{},
                               [&]() -> std::optional<Map> {
                                   vorn::MutexLock lock(_locker);
                                   if (_entries.Empty()) return std::nullopt;
                                   Map copy;
                                   copy.reserve(_entries.Count());
                                   for (const auto& [key, entry] : _entries.Map())
                                       copy.emplace(key, entry.payload);
                                   return copy;
                               });
    }

private:
    // Strong guarantee: a fault changes nothing.
    void SetLocked(const TKey& key, const TValue& value) REQUIRES(_locker) {
        if (auto* entry = _entries.Find(key)) {
            entry->payload = value;
            return;
        }
        // Evicting after the insert keeps a failed insert from costing the oldest entry.
        _entries.AddLast(key, value);
        this->TrimLocked();
    }

    TValue ValueOf(const TKey& key) const REQUIRES_SHARED(_locker) {
        const auto* entry = _entries.Find(key);
        return entry ? entry->payload : TValue{};
    }

    // The entries and their insertion list (head: oldest inserted, tail: newest).
    using Base::_entries;
    using Base::_locker;
};

}  // namespace vorn::runtime
