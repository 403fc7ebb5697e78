#pragma once

#include <optional>

#include "runtime/cache/BasicLRUCache.h"

namespace vorn::runtime {

// Bounded key-to-value cache that forgets the least recently used entry; safe to share
// between threads (one reader-writer lock per instance). Internal faults go to the engine
// console at error level and the operation answers its neutral result.
template <class TKey, class TValue, class Hash = std::hash<TKey>, class KeyEqual = std::equal_to<TKey>>
class VLRUCache : public BasicLRUCache<TKey, TValue, engine::LogType::Error, Hash, KeyEqual> {
    using Base = BasicLRUCache<TKey, TValue, engine::LogType::Error, Hash, KeyEqual>;

public:
    using typename Base::Map;
    using Base::Base;
    virtual ~VLRUCache() = default;

    // True when the key was stored and is now gone.
    bool Remove(const TKey& key) {
        std::unique_lock lock(this->_locker);
        return this->RemoveLocked(key);
    }

    void Clean() {
        std::unique_lock lock(this->_locker);
        if (!this->_dictionary.empty()) this->CleanLocked();
    }

    // The most recently used key, or the default key when empty; recency unchanged.
    TKey FirstKey() const {
        std::shared_lock lock(this->_locker);
        return this->_linkedList.empty() ? TKey{} : this->_linkedList.front();
    }

    TValue FirstValue() const {
        std::shared_lock lock(this->_locker);
        if (this->_linkedList.empty()) return TValue{};
        auto it = this->_dictionary.find(this->_linkedList.front());
        return it == this->_dictionary.end() ? TValue{} : it->second.value;
    }

    // A copy of every entry (an empty map when empty); nothing only after an internal fault.
    std::optional<Map> CopyDic() const {
        return detail::Guarded(engine::LogType::Error, std::optional<Map>{}, [&] {
            std::shared_lock lock(this->_locker);
            Map copy;
            copy.reserve(this->_dictionary.size());
            for (const auto& [key, entry] : this->_dictionary) copy.emplace(key, entry.value);
            return std::optional<Map>(std::move(copy));
        });
    }

    // Empties the cache; it is not used afterwards.
    virtual void Dispose() {
        std::unique_lock lock(this->_locker);
        this->CleanLocked();
    }
};

}  // namespace vorn::runtime
