#pragma once

#include <optional>

#include "engine/core/ThreadSafety.h"
#include "runtime/cache/BasicLRUCache.h"

namespace vorn::runtime {

// Bounded key-to-value cache that forgets the least recently used entry; safe to share
// between threads (one lock per instance). Internal faults go to the engine
// console at error level and the operation answers its neutral result.
template <class TKey, class TValue, class Hash = std::hash<TKey>,
          class KeyEqual = std::equal_to<TKey>>
class VLRUCache : public BasicLRUCache<TKey, TValue, engine::LogKind::Error, Hash, KeyEqual> {
    using Base = BasicLRUCache<TKey, TValue, engine::LogKind::Error, Hash, KeyEqual>;

public:
    using Base::Base;
    using typename Base::Map;
    virtual ~VLRUCache() = default;

    // True when the key was stored and is now gone.
    bool Remove(const TKey& key) {
        vorn::MutexLock lock(this->_locker);
        return this->_entries.Remove(key);
    }

    void Clean() {
        vorn::MutexLock lock(this->_locker);
        if (!this->_entries.Empty()) this->_entries.Clear();
    }

    // The value of a present key; recency unchanged.
    std::optional<TValue> Peek(const TKey& key) const {
        vorn::MutexLock lock(this->_locker);
        const auto* entry = this->_entries.Find(key);
        if (!entry) return std::nullopt;
        return entry->payload;
    }

    // The most recently used key, or the default key when empty; recency unchanged.
    TKey FirstKey() const {
        vorn::MutexLock lock(this->_locker);
        const auto& order = this->_entries.Order();
        return order.empty() ? TKey{} : order.front();
    }

    TValue FirstValue() const {
        vorn::MutexLock lock(this->_locker);
        const auto& order = this->_entries.Order();
        if (order.empty()) return TValue{};
        const auto* entry = this->_entries.Find(order.front());
        return entry ? entry->payload : TValue{};
    }

    // A copy of every entry (an empty map when empty); nothing only after an internal fault.
    std::optional<Map> CopyDic() const {
        return detail::Guarded(engine::LogKind::Error, std::optional<Map>{}, [&] {
            vorn::MutexLock lock(this->_locker);
            Map copy;
            copy.reserve(this->_entries.Count());
            for (const auto& [key, entry] : this->_entries.Map()) copy.emplace(key, entry.payload);
            return std::optional<Map>(std::move(copy));
        });
    }

    // Empties the cache; it is not used afterwards.
    virtual void Dispose() {
        vorn::MutexLock lock(this->_locker);
        this->_entries.Clear();
    }
};

}  // namespace vorn::runtime
