#pragma once

#include <array>

#include "engine/core/ThreadSafety.h"

namespace vorn::runtime {

// Two containers of one kind: producers fill the working side under the container lock, the
// one consumer exchanges the sides (Swap) and works through the waiting side without a lock.
// Sides are exchanged, never copied. The lock is re-entrant.
template <class Side>
class SwapContainer {
public:
    SwapContainer() {
        RecursiveMutexLock lock(lockObj);
        m_workingDataContainer = &m_lists[0];
        m_waitingDataContainer = &m_lists[1];
    }
    virtual ~SwapContainer() = default;
    SwapContainer(const SwapContainer&) = delete;
    SwapContainer& operator=(const SwapContainer&) = delete;

    virtual void Swap() {
        RecursiveMutexLock lock(lockObj);
        std::swap(m_workingDataContainer, m_waitingDataContainer);
    }

    // The sides themselves. The working side is the producers': read it under Lock(). The
    // waiting side belongs to the consumer between Swap and ClearWaitingData. After Release
    // both answer an empty side that keeps nothing put into it.
    Side& WorkingData() {
        RecursiveMutexLock lock(lockObj);
        return m_workingDataContainer ? *m_workingDataContainer : Released();
    }
    Side& WaitingData() {
        RecursiveMutexLock lock(lockObj);
        return m_waitingDataContainer ? *m_waitingDataContainer : Released();
    }

    // Both sides are emptied and forgotten; the container is not used afterwards (every
    // operation then does nothing and counts 0).
    virtual void Release() {
        RecursiveMutexLock lock(lockObj);
        m_lists[0] = Side();
        m_lists[1] = Side();
        m_workingDataContainer = nullptr;
        m_waitingDataContainer = nullptr;
    }

    // Momentary counts; taken under the lock so that a producer's append is never read torn.
    virtual int WorkingCount() const {
        RecursiveMutexLock lock(lockObj);
        return m_workingDataContainer ? static_cast<int>(m_workingDataContainer->size()) : 0;
    }
    virtual int WaitingCount() const {
        RecursiveMutexLock lock(lockObj);
        return m_waitingDataContainer ? static_cast<int>(m_waitingDataContainer->size()) : 0;
    }

    void ClearWaitingData() {
        RecursiveMutexLock lock(lockObj);
        if (m_waitingDataContainer) m_waitingDataContainer->clear();
    }

    // Empties both sides; the container stays usable.
    void Clear() {
        RecursiveMutexLock lock(lockObj);
        if (m_waitingDataContainer) m_waitingDataContainer->clear();
        if (m_workingDataContainer) m_workingDataContainer->clear();
    }

    // The container lock, for a consumer that must read a side as one step.
    RecursiveMutex& LockObj() const RETURN_CAPABILITY(lockObj) { return lockObj; }

protected:
    // Fills both sides; the base makes them empty. Derived classes call their own from their
    // constructor (a constructor cannot reach an override).
    virtual void Init() {
        RecursiveMutexLock lock(lockObj);
        m_lists[0] = Side();
        m_lists[1] = Side();
    }

    Side& Released() REQUIRES(lockObj) {
        m_released = Side();
        return m_released;
    }

    mutable RecursiveMutex lockObj;
    std::array<Side, 2> m_lists GUARDED_BY(lockObj);
    Side m_released GUARDED_BY(lockObj);  // what the accessors answer after Release
    Side* m_workingDataContainer GUARDED_BY(lockObj) = nullptr;
    Side* m_waitingDataContainer GUARDED_BY(lockObj) = nullptr;
};

}  // namespace vorn::runtime
