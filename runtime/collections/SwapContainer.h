#pragma once

#include <array>
#include <mutex>

namespace vorn::runtime {

// Two containers of one kind: producers fill the working side under the container lock, the
// one consumer exchanges the sides (Swap) and works through the waiting side without a lock.
// Sides are exchanged, never copied. The lock is re-entrant.
template <class Side>
class SwapContainer {
public:
    SwapContainer() {
        m_workingDataContainer = &m_lists[0];
        m_waitingDataContainer = &m_lists[1];
    }
    virtual ~SwapContainer() = default;
    SwapContainer(const SwapContainer&) = delete;
    SwapContainer& operator=(const SwapContainer&) = delete;

    virtual void Swap() {
        std::lock_guard lock(lockObj);
        std::swap(m_workingDataContainer, m_waitingDataContainer);
    }

    // The sides themselves. The working side is the producers': read it under Lock(). The
    // waiting side belongs to the consumer between Swap and ClearWaitingData.
    Side& WorkingData() {
        std::lock_guard lock(lockObj);
        return *m_workingDataContainer;
    }
    Side& WaitingData() {
        std::lock_guard lock(lockObj);
        return *m_waitingDataContainer;
    }

    // Both sides are emptied and forgotten; the container is not used afterwards (every
    // operation then does nothing and counts 0).
    virtual void Release() {
        std::lock_guard lock(lockObj);
        m_lists[0] = Side();
        m_lists[1] = Side();
        m_workingDataContainer = nullptr;
        m_waitingDataContainer = nullptr;
    }

    // Momentary counts; taken under the lock so that a producer's append is never read torn.
    virtual int WorkingCount() const {
        std::lock_guard lock(lockObj);
        return m_workingDataContainer ? static_cast<int>(m_workingDataContainer->size()) : 0;
    }
    virtual int WaitingCount() const {
        std::lock_guard lock(lockObj);
        return m_waitingDataContainer ? static_cast<int>(m_waitingDataContainer->size()) : 0;
    }

    void ClearWaitingData() {
        std::lock_guard lock(lockObj);
        if (m_waitingDataContainer) m_waitingDataContainer->clear();
    }

    // Empties both sides; the container stays usable.
    void Clear() {
        std::lock_guard lock(lockObj);
        if (m_waitingDataContainer) m_waitingDataContainer->clear();
        if (m_workingDataContainer) m_workingDataContainer->clear();
    }

    // The container lock, for a consumer that must read a side as one step.
    std::unique_lock<std::recursive_mutex> Lock() const { return std::unique_lock(lockObj); }

protected:
    // Fills both sides; the base makes them empty. Derived classes call their own from their
    // constructor (a constructor cannot reach an override).
    virtual void Init() {
        m_lists[0] = Side();
        m_lists[1] = Side();
    }

    std::array<Side, 2> m_lists;
    Side* m_workingDataContainer = nullptr;
    Side* m_waitingDataContainer = nullptr;
    mutable std::recursive_mutex lockObj;
};

}  // namespace vorn::runtime
