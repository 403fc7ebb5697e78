#pragma once

#include <map>
#include <optional>
#include <stdexcept>

#include "runtime/collections/SwapContainer.h"

namespace vorn::runtime {

// Double-buffered dictionary. Producers work on the working side; the consumer swaps, walks
// the waiting side (begin/end), puts back what it keeps and clears it. Swap and every
// working-side operation take the one container lock, so an addition can never land in a side
// that a concurrent Swap has just handed to the consumer. Ordered by key (int task ids come
// out in the order they were handed out).
template <class K, class V>
class SwapDictionary final : public SwapContainer<std::map<K, V>> {
public:
    using Map = std::map<K, V>;

    SwapDictionary() { this->Init(); }

    // Throws std::invalid_argument on a key already present (the old value stays).
    void Add(const K& key, V value) {
        RecursiveMutexLock lock(this->lockObj);
        if (auto* w = this->m_workingDataContainer) AddTo(*w, key, std::move(value));
    }

    // Adds entry by entry; a duplicate throws part-way and the entries before it stay.
    void AddRange(const Map& dic) {
        RecursiveMutexLock lock(this->lockObj);
        auto* w = this->m_workingDataContainer;
        if (!w) return;
        for (auto& [k, v] : dic) AddTo(*w, k, v);
    }

    // Adds every waiting entry to the working side; the waiting side is left as it is.
    void SwapDataWaitingToWorking() {
        RecursiveMutexLock lock(this->lockObj);
        auto* w = this->m_workingDataContainer;
        auto* q = this->m_waitingDataContainer;
        if (!w || !q) return;
        for (auto& [k, v] : *q) AddTo(*w, k, v);
    }

    bool Remove(const K& key) {
        RecursiveMutexLock lock(this->lockObj);
        auto* w = this->m_workingDataContainer;
        return w && w->erase(key) > 0;
    }

    std::optional<V> TryGetValue(const K& key) const {
        RecursiveMutexLock lock(this->lockObj);
        auto* w = this->m_workingDataContainer;
        if (!w) return std::nullopt;
        auto it = w->find(key);
        if (it == w->end()) return std::nullopt;
        return it->second;
    }

    bool ContainsKey(const K& key) const {
        RecursiveMutexLock lock(this->lockObj);
        auto* w = this->m_workingDataContainer;
        return w && w->count(key) > 0;
    }

    // Indexer read: throws std::out_of_range on a missing key.
    V operator[](const K& key) const {
        auto v = TryGetValue(key);
        if (!v) throw std::out_of_range("The given key was not present in the dictionary.");
        return *v;
    }

    // Indexer write: exactly Add (it never overwrites).
    void Set(const K& key, V value) { Add(key, std::move(value)); }

    // Enumeration yields the waiting side (the consumer's, between Swap and its clear).
    auto begin() {
        RecursiveMutexLock lock(this->lockObj);
        return this->m_waitingDataContainer ? this->m_waitingDataContainer->begin()
                                            : empty_.begin();
    }
    auto end() {
        RecursiveMutexLock lock(this->lockObj);
        return this->m_waitingDataContainer ? this->m_waitingDataContainer->end() : empty_.end();
    }

private:
    static void AddTo(Map& side, const K& key, V value) {
        if (!side.emplace(key, std::move(value)).second)
            throw std::invalid_argument("An item with the same key has already been added.");
    }

    Map empty_;
};

}  // namespace vorn::runtime
