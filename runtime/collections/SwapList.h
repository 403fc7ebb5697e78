/*
 * Additions and removals go to whichever vector is the working side, under the base's re-entrant
 * lock, and reach the consumer once Swap has exchanged the sides. The consumer must clear the
 * waiting side before the next Swap, or its old elements return as working data and new ones are
 * appended behind them.
 */
#pragma once

#include <algorithm>
#include <vector>

#include "runtime/collections/SwapContainer.h"

namespace vorn::runtime {

// Double-buffered list: many producers Add, one consumer Swaps and runs the waiting side.
template <class T>
class SwapList final : public SwapContainer<std::vector<T>> {
    using Base = SwapContainer<std::vector<T>>;

public:
    static constexpr size_t kInitialCapacity = 16;

    SwapList() { Init(); }

    void Add(T t) {
        RecursiveMutexLock lock(this->lockObj);
        if (auto* w = this->m_workingDataContainer) w->push_back(std::move(t));
    }

    template <class Range>
    void AddRange(const Range& ienum) {
        RecursiveMutexLock lock(this->lockObj);
        // The range must not be the working vector itself, since insert may not take iterators
        // into its own vector.
        if (auto* w = this->m_workingDataContainer)
            w->insert(w->end(), std::begin(ienum), std::end(ienum));
    }

    // Removes the first occurrence from the working side only.
    bool TryRemove(const T& t) {
        RecursiveMutexLock lock(this->lockObj);
        auto* w = this->m_workingDataContainer;
        if (!w) return false;
        auto it = std::find(w->begin(), w->end(), t);
        if (it == w->end()) return false;
        w->erase(it);
        return true;
    }

    void ClearWorkingData() {
        RecursiveMutexLock lock(this->lockObj);
        if (auto* w = this->m_workingDataContainer) w->clear();
    }

protected:
    void Init() override {
        Base::Init();
        // Reserving has to follow the base step, which assigns fresh vectors and so drops earlier
        // capacity.
        RecursiveMutexLock lock(this->lockObj);
        for (auto& side : this->m_lists) side.reserve(kInitialCapacity);
    }
};

}  // namespace vorn::runtime
