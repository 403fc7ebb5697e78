#pragma once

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

// Bounded map that forgets its oldest inserted key when a new key does not fit. Only the
// arrival of a new key evicts; reads and updates of a present key never move it.
// Threads: every field is guarded by _locker (readers share it, writers take it alone);
// internal faults are logged at error level after the lock is released.
template <class TKey, class TValue, class Hash = std::hash<TKey>, class KeyEqual = std::equal_to<TKey>>
class CapacityLinkedDictionary {
public:
    static constexpr int32_t DefaultCapacity = 255;
    using Map = std::unordered_map<TKey, TValue, Hash, KeyEqual>;

    CapacityLinkedDictionary() : _capacity(DefaultCapacity) {}
    explicit CapacityLinkedDictionary(int32_t capacity)
        : _capacity(capacity <= 0 ? DefaultCapacity : capacity) {}
    CapacityLinkedDictionary(const CapacityLinkedDictionary&) = delete;
    CapacityLinkedDictionary& operator=(const CapacityLinkedDictionary&) = delete;
    virtual ~CapacityLinkedDictionary() = default;

    virtual void Dispose() {
        std::unique_lock lock(_locker);
        _dictionary.clear();
        _linkedList.clear();
    }

    // Derived caches may add to it; SetRange keeps to this base rule whatever they do.
    virtual void Set(const TKey& key, const TValue& value) {
        detail::Guarded(engine::LogType::Error, [&] {
            std::unique_lock lock(_locker);
            SetLocked(key, value);
        });
    }

    template <class Range>
    void SetRange(const Range& items) {
        if (std::empty(items)) return;
        detail::Guarded(engine::LogType::Error, [&] {
            std::unique_lock lock(_locker);
            for (const auto& [key, value] : items) SetLocked(key, value);
        });
    }
    void SetRange(std::initializer_list<std::pair<TKey, TValue>> items) {
        SetRange<std::initializer_list<std::pair<TKey, TValue>>>(items);
    }

    // The order never changes.
    std::optional<TValue> TryGet(const TKey& key) const {
        return detail::Guarded(engine::LogType::Error, std::optional<TValue>{}, [&]() -> std::optional<TValue> {
            std::shared_lock lock(_locker);
            auto it = _dictionary.find(key);
            if (it == _dictionary.end()) return std::nullopt;
            return it->second.value;
        });
    }

    bool ContainsKey(const TKey& key) const {
        return detail::Guarded(engine::LogType::Error, false, [&] {
            std::shared_lock lock(_locker);
            return _dictionary.find(key) != _dictionary.end();
        });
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

    // Oldest inserted; defaults when empty.
    TKey FirstKey() const {
        std::shared_lock lock(_locker);
        return _linkedList.empty() ? TKey{} : _linkedList.front();
    }
    TValue FirstValue() const {
        std::shared_lock lock(_locker);
        return _linkedList.empty() ? TValue{} : ValueOf(_linkedList.front());
    }
    // Newest inserted; defaults when empty.
    TKey LastKey() const {
        std::shared_lock lock(_locker);
        return _linkedList.empty() ? TKey{} : _linkedList.back();
    }
    TValue LastValue() const {
        std::shared_lock lock(_locker);
        return _linkedList.empty() ? TValue{} : ValueOf(_linkedList.back());
    }

    int32_t Count() const {
        std::shared_lock lock(_locker);
        return static_cast<int32_t>(_dictionary.size());
    }

    int32_t Capacity() const {
        std::shared_lock lock(_locker);
        return _capacity;
    }

    // Below 1 or unchanged: ignored. Lowering evicts oldest keys first.
    void Capacity(int32_t value) {
        if (value < 1) return;
        detail::Guarded(engine::LogType::Error, [&] {
            std::unique_lock lock(_locker);
            if (value == _capacity) return;
            _capacity = value;
            while (static_cast<int64_t>(_linkedList.size()) > _capacity) EvictOldest();
        });
    }

    // Keys oldest first; empty after an internal fault.
    std::vector<TKey> LinkKeys() const {
        return detail::Guarded(engine::LogType::Error, std::vector<TKey>{}, [&] {
            std::shared_lock lock(_locker);
            return std::vector<TKey>(_linkedList.begin(), _linkedList.end());
        });
    }

    // Snapshots taken under the lock, in insertion order; empty after an internal fault.
    std::vector<TKey> Keys() const { return LinkKeys(); }

    std::vector<TValue> Values() const {
        return detail::Guarded(engine::LogType::Error, std::vector<TValue>{}, [&] {
            std::shared_lock lock(_locker);
            std::vector<TValue> values;
            values.reserve(_dictionary.size());
            for (const auto& key : _linkedList) values.push_back(_dictionary.find(key)->second.value);
            return values;
        });
    }

    // A copy of the entries; nothing when there are none (or after an internal fault).
    std::optional<Map> CopyDic() const {
        return detail::Guarded(engine::LogType::Error, std::optional<Map>{}, [&]() -> std::optional<Map> {
            std::shared_lock lock(_locker);
            if (_dictionary.empty()) return std::nullopt;
            Map copy;
            copy.reserve(_dictionary.size());
            for (const auto& [key, entry] : _dictionary) copy.emplace(key, entry.value);
            return copy;
        });
    }

private:
    struct Entry {
        TValue value;
        typename std::list<TKey>::iterator node;
    };

    // Caller holds _locker exclusively. Strong guarantee: a fault changes nothing.
    void SetLocked(const TKey& key, const TValue& value) {
        auto it = _dictionary.find(key);
        if (it != _dictionary.end()) {
            it->second.value = value;
            return;
        }
        _linkedList.push_back(key);
        try {
            _dictionary.emplace(key, Entry{value, std::prev(_linkedList.end())});
        } catch (...) {
            _linkedList.pop_back();
            throw;
        }
        // Evicting after the insert keeps a failed insert from costing the oldest entry.
        if (static_cast<int64_t>(_linkedList.size()) > _capacity) EvictOldest();
    }

    void EvictOldest() {
        _dictionary.erase(_linkedList.front());
        _linkedList.pop_front();
    }

    TValue ValueOf(const TKey& key) const {
        auto it = _dictionary.find(key);
        return it == _dictionary.end() ? TValue{} : it->second.value;
    }

    mutable std::shared_mutex _locker;
    std::unordered_map<TKey, Entry, Hash, KeyEqual> _dictionary;
    std::list<TKey> _linkedList;  // head: oldest inserted, tail: newest
    int32_t _capacity;
};

}  // namespace vorn::runtime
