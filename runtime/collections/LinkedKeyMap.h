#pragma once

#include <algorithm>
#include <cstdint>
#include <list>
#include <unordered_map>
#include <vector>

namespace vorn::runtime::detail {

// Keys in a linked order, each also reachable in O(1) through a hash map that holds its
// payload and its list node: the common body of the bounded caches and containers, which
// differ only in which end new keys join, which end they evict from and what moves a key.
// Not synchronised: its owner's lock guards it.
template <class TKey, class TPayload, class Hash, class KeyEqual>
class LinkedKeyMap {
public:
    struct Entry {
        TPayload payload;
        typename std::list<TKey>::iterator node;
        uint64_t stored;  // insertion number, for snapshots in the order keys were first stored
    };
    using Slot = typename std::unordered_map<TKey, Entry, Hash, KeyEqual>::value_type;

    Entry* Find(const TKey& key) {
        auto it = _dictionary.find(key);
        return it == _dictionary.end() ? nullptr : &it->second;
    }
    const Entry* Find(const TKey& key) const {
        auto it = _dictionary.find(key);
        return it == _dictionary.end() ? nullptr : &it->second;
    }

    // Adds a key that is not present, at the head or at the tail of the order. Strong
    // guarantee: a fault leaves map and list as they were.
    void AddFirst(const TKey& key, const TPayload& payload) {
        Add(_linkedList.begin(), key, payload);
    }
    void AddLast(const TKey& key, const TPayload& payload) { Add(_linkedList.end(), key, payload); }

    void MoveToFirst(Entry& entry) {
        _linkedList.splice(_linkedList.begin(), _linkedList, entry.node);
    }

    bool Remove(const TKey& key) {
        auto it = _dictionary.find(key);
        if (it == _dictionary.end()) return false;
        auto node = it->second.node;
        _dictionary.erase(it);
        _linkedList.erase(node);
        return true;
    }

    void Clear() {
        _dictionary.clear();
        _linkedList.clear();
    }

    // Drops keys from the tail (or from the head) while more than `capacity` are held.
    void TrimLast(int64_t capacity) {
        while (static_cast<int64_t>(_linkedList.size()) > capacity) {
            _dictionary.erase(_linkedList.back());
            _linkedList.pop_back();
        }
    }
    void TrimFirst(int64_t capacity) {
        while (static_cast<int64_t>(_linkedList.size()) > capacity) {
            _dictionary.erase(_linkedList.front());
            _linkedList.pop_front();
        }
    }

    size_t Count() const { return _dictionary.size(); }
    bool Empty() const { return _dictionary.empty(); }
    const std::list<TKey>& Order() const { return _linkedList; }
    const std::unordered_map<TKey, Entry, Hash, KeyEqual>& Map() const { return _dictionary; }

    // Every slot, in the order its key was first stored (not the linked order).
    std::vector<const Slot*> InsertionOrder() const {
        std::vector<const Slot*> slots;
        slots.reserve(_dictionary.size());
        for (const auto& slot : _dictionary) slots.push_back(&slot);
        std::sort(slots.begin(), slots.end(),
                  [](const Slot* a, const Slot* b) { return a->second.stored < b->second.stored; });
        return slots;
    }

private:
    void Add(typename std::list<TKey>::iterator where, const TKey& key, const TPayload& payload) {
        auto node = _linkedList.insert(where, key);
        try {
            _dictionary.emplace(key, Entry{payload, node, _stored++});
        } catch (...) {
            _linkedList.erase(node);
            throw;
        }
    }

    std::unordered_map<TKey, Entry, Hash, KeyEqual> _dictionary;
    std::list<TKey> _linkedList;
    uint64_t _stored = 0;
};

}  // namespace vorn::runtime::detail
