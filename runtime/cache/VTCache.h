#pragma once

#include "engine/core/ThreadSafety.h"
#include "runtime/cache/BasicLRUCache.h"

namespace vorn::runtime {

// The thread-manager library's twin of VLRUCache: the same recency and eviction rules and
// lock, a smaller surface, and internal faults written to the console at warning level.
template <class TKey, class TValue, class Hash = std::hash<TKey>,
          class KeyEqual = std::equal_to<TKey>>
class VTCache : private BasicLRUCache<TKey, TValue, engine::LogKind::Warning, Hash, KeyEqual> {
    using Base = BasicLRUCache<TKey, TValue, engine::LogKind::Warning, Hash, KeyEqual>;

public:
    using Base::Base;
    using Base::Capacity;
    using Base::ContainsKey;
    using Base::Count;
    using Base::DefaultCapacity;
    using Base::Keys;
    using Base::Set;
    using Base::SetRange;
    using Base::TryGet;
    using Base::Values;

    void Clean() {
        vorn::MutexLock lock(this->_locker);
        this->_entries.Clear();
    }
};

}  // namespace vorn::runtime
