/*
 * Keeps items in a doubly linked list beside a hash index from key to list node, so a lookup,
 * removal or move by key needs no walk. The add methods go through Insert, while the pops and
 * Remove go through Take; these two and Clear are where both containers change, which keeps one
 * index entry per node. Moving a node touches only the list. The form without a key type sits on
 * top and passes the item as its own key.
 */
#pragma once

#include <algorithm>
#include <functional>
#include <iterator>
#include <list>
#include <stdexcept>
#include <unordered_map>

namespace vorn::runtime {

// A linked list whose nodes are also reachable by a unique key. Not synchronised: a list
// shared between threads needs its owner's lock. Adding under a key that is already indexed
// is a caller error (std::invalid_argument, nothing changed).
template <class TItem, class TKey = void, class Hash = std::hash<TKey>,
          class KeyEqual = std::equal_to<TKey>>
class LinkedHashList {
    // Each node carries its own copy of the key, so that a node reached from either end of the
    // list can also be taken out of the index.
    struct Node {
        TItem item;
        TKey key;  // the node-to-key index
    };
    using NodeList = std::list<Node>;

public:
    class const_iterator {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = TItem;
        using difference_type = std::ptrdiff_t;
        using pointer = const TItem*;
        using reference = const TItem&;

        const_iterator() = default;
        reference operator*() const { return it_->item; }
        pointer operator->() const { return &it_->item; }
        const_iterator& operator++() {
            ++it_;
            return *this;
        }
        const_iterator operator++(int) {
            auto c = *this;
            ++it_;
            return c;
        }
        const_iterator& operator--() {
            --it_;
            return *this;
        }
        const_iterator operator--(int) {
            auto c = *this;
            --it_;
            return c;
        }
        bool operator==(const const_iterator&) const = default;

    private:
        friend class LinkedHashList;
        explicit const_iterator(typename NodeList::const_iterator it) : it_(it) {}
        typename NodeList::const_iterator it_;
    };

    LinkedHashList() = default;
    virtual ~LinkedHashList() = default;

    int Count() const { return static_cast<int>(m_StackList.size()); }
    // Compares items one by one from the head, so the cost grows with the list, unlike the hashed
    // ContainsKey.
    bool ContainsItem(const TItem& item) const {
        return std::any_of(m_StackList.begin(), m_StackList.end(),
                           [&](const Node& n) { return n.item == item; });
    }
    bool ContainsKey(const TKey& key) const {
        return m_Key2NodeDict.find(key) != m_Key2NodeDict.end();
    }

    TItem PeekFirst() const { return m_StackList.empty() ? TItem{} : m_StackList.front().item; }
    TItem PeekLast() const { return m_StackList.empty() ? TItem{} : m_StackList.back().item; }

    virtual void AddFirst(const TItem& item, const TKey& key) {
        Insert(m_StackList.begin(), item, key);
    }
    virtual void AddLast(const TItem& item, const TKey& key) {
        Insert(m_StackList.end(), item, key);
    }

    // An empty list answers a default item, which looks the same as a stored item of that value;
    // check Count first where the difference matters.
    TItem PopFirst() { return m_StackList.empty() ? TItem{} : Take(m_StackList.begin()); }
    TItem PopLast() { return m_StackList.empty() ? TItem{} : Take(std::prev(m_StackList.end())); }
    void RemoveFirst() { PopFirst(); }
    void RemoveLast() { PopLast(); }

    // The key's item, or the default item when the key is absent.
    TItem Remove(const TKey& key) {
        auto it = m_Key2NodeDict.find(key);
        return it == m_Key2NodeDict.end() ? TItem{} : Take(it->second);
    }

    // With items a, b, c under keys 1, 2, 3, MoveToFirst(3) gives c, a, b, and MoveToLast(3) then
    // restores a, b, c. An absent key answers false and leaves the order alone.
    bool MoveToFirst(const TKey& key) { return MoveTo(m_StackList.begin(), key); }
    bool MoveToLast(const TKey& key) { return MoveTo(m_StackList.end(), key); }

    void Clear() {
        m_StackList.clear();
        m_Key2NodeDict.clear();
    }

    // Items from head to tail.
    const_iterator begin() const { return const_iterator(m_StackList.cbegin()); }
    const_iterator end() const { return const_iterator(m_StackList.cend()); }

private:
    void Insert(typename NodeList::iterator where, const TItem& item, const TKey& key) {
        if (ContainsKey(key))
            throw std::invalid_argument("LinkedHashList: the key is already indexed");
        // The node must exist before it can be indexed, because the index stores its iterator. If
        // indexing throws, the node is taken out again, so list and index still agree.
        auto node = m_StackList.insert(where, Node{item, key});
        try {
            m_Key2NodeDict.emplace(key, node);
        } catch (...) {
            m_StackList.erase(node);
            throw;
        }
    }

    TItem Take(typename NodeList::iterator node) {
        TItem item = std::move(node->item);
        // The index entry goes first because the key used to find it lives in the node, which the
        // next line destroys. Moving the item out beforehand leaves that key intact, even when
        // both began as equal values.
        m_Key2NodeDict.erase(node->key);
        m_StackList.erase(node);
        return item;
    }

    bool MoveTo(typename NodeList::iterator where, const TKey& key) {
        auto it = m_Key2NodeDict.find(key);
        if (it == m_Key2NodeDict.end()) return false;
        // Splicing relinks the node without copying it, so the iterator held in the index stays
        // valid and needs no update.
        m_StackList.splice(where, m_StackList, it->second);
        return true;
    }

    NodeList m_StackList;
    std::unordered_map<TKey, typename NodeList::iterator, Hash, KeyEqual> m_Key2NodeDict;
};

// The one-parameter form: every item is its own key, whatever key argument is given.
template <class TItem, class Hash, class KeyEqual>
class LinkedHashList<TItem, void, Hash, KeyEqual>
    : public LinkedHashList<TItem, TItem, std::hash<TItem>, std::equal_to<TItem>> {
    using Base = LinkedHashList<TItem, TItem, std::hash<TItem>, std::equal_to<TItem>>;

public:
    using Base::AddFirst;
    using Base::AddLast;

    // Overriding the two-argument form keeps the item as key even for calls made through the base
    // type. The qualified Base call bypasses virtual dispatch, which would otherwise come straight
    // back here.
    void AddFirst(const TItem& item, const TItem& /*ignored*/) override {
        Base::AddFirst(item, item);
    }
    void AddLast(const TItem& item, const TItem& /*ignored*/) override {
        Base::AddLast(item, item);
    }
    void AddFirst(const TItem& item) { Base::AddFirst(item, item); }
    void AddLast(const TItem& item) { Base::AddLast(item, item); }
};

}  // namespace vorn::runtime
