#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/Debug.h"
#include "engine/core/ThreadSafety.h"
#include "runtime/cache/CacheGuard.h"
#include "runtime/collections/LinkedKeyMap.h"

namespace vorn::runtime::detail {

// Which end of its order a full bounded container forgets.
enum class EvictEnd { First, Last };

// The lock, capacity and count of the bounded containers: their keyed list behind one
// plain lock, cut to the capacity from one end. Internal faults are
// written to the console at FaultLevel after the lock is released.
template <class TKey, class TPayload, class Hash, class KeyEqual, engine::LogKind FaultLevel,
          EvictEnd End>
class BoundedLinkedStore {
public:
    static constexpr int32_t DefaultCapacity = 255;

    BoundedLinkedStore(const BoundedLinkedStore&) = delete;
    BoundedLinkedStore& operator=(const BoundedLinkedStore&) = delete;

    int32_t Count() const {
        vorn::MutexLock lock(_locker);
        return static_cast<int32_t>(_entries.Count());
    }

    int32_t Capacity() const {
        vorn::MutexLock lock(_locker);
        return _capacity;
    }

    // Below 1 or unchanged: ignored. Lowering forgets from the evicting end.
    void Capacity(int32_t value) {
        if (value < 1) return;
        Guarded(FaultLevel, [&] {
            vorn::MutexLock lock(_locker);
            if (value == _capacity) return;
            _capacity = value;
            TrimLocked();
        });
    }

    // The order never changes.
    bool ContainsKey(const TKey& key) const {
        return Guarded(FaultLevel, false, [&] {
            vorn::MutexLock lock(_locker);
            return _entries.Find(key) != nullptr;
        });
    }

protected:
    BoundedLinkedStore() : _capacity(DefaultCapacity) {}
    explicit BoundedLinkedStore(int32_t capacity)
        : _capacity(capacity <= 0 ? DefaultCapacity : capacity) {}
    ~BoundedLinkedStore() = default;

    // Forgets from the evicting end until the entries fit the capacity.
    void TrimLocked() REQUIRES(_locker) {
        if constexpr (End == EvictEnd::First)
            _entries.TrimFirst(_capacity);
        else
            _entries.TrimLast(_capacity);
    }

    mutable vorn::Mutex _locker;
    LinkedKeyMap<TKey, TPayload, Hash, KeyEqual> _entries GUARDED_BY(_locker);
    int32_t _capacity GUARDED_BY(_locker);
};

}  // namespace vorn::runtime::detail
