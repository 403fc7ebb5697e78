#pragma once

#include <compare>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "runtime/collections/KeyPositions.h"

namespace vorn::runtime {

// A map from text keys that keeps its entries in insertion order and finds a key through an
// index of positions (KeyPositions), so filling it with n keys costs time in proportion to n.
// Shaped as an object type of nlohmann::basic_json (its template parameters and the members
// the JSON value calls), so JSON objects keep the order their members came in without a walk
// per member. Adding a key that is present changes nothing (operator[] finds the present
// value); erasing moves the later entries up, as a vector does. Not synchronised.
template <class Key, class T, class IgnoredLess = std::less<Key>,
          class Allocator = std::allocator<std::pair<const Key, T>>>
class IndexedOrderedMap {
    static_assert(std::is_same_v<Key, std::string>, "keys are texts");

public:
    using key_type = Key;
    using mapped_type = T;
    using value_type = std::pair<const Key, T>;
    using Container = std::vector<value_type, Allocator>;
    using allocator_type = Allocator;
    using iterator = typename Container::iterator;
    using const_iterator = typename Container::const_iterator;
    using reverse_iterator = typename Container::reverse_iterator;
    using const_reverse_iterator = typename Container::const_reverse_iterator;
    using size_type = typename Container::size_type;
    using difference_type = typename Container::difference_type;
    using reference = value_type&;
    using const_reference = const value_type&;
    using key_compare = std::equal_to<>;  // lookups take any text form of a key

    IndexedOrderedMap() = default;
    explicit IndexedOrderedMap(const Allocator& alloc) : items_(alloc) {}
    // A repeated key keeps its first value, as when adding one by one.
    template <class It>
    IndexedOrderedMap(It first, It last, const Allocator& alloc = Allocator()) : items_(alloc) {
        insert(first, last);
    }
    IndexedOrderedMap(std::initializer_list<value_type> init, const Allocator& alloc = Allocator())
        : IndexedOrderedMap(init.begin(), init.end(), alloc) {}
    IndexedOrderedMap(const IndexedOrderedMap&) = default;
    IndexedOrderedMap& operator=(const IndexedOrderedMap&) = default;
    // A moved-from map is empty.
    IndexedOrderedMap(IndexedOrderedMap&& other) noexcept
        : items_(std::move(other.items_)), positions_(std::move(other.positions_)) {
        other.clear();
    }
    IndexedOrderedMap& operator=(IndexedOrderedMap&& other) noexcept {
        if (this != &other) {
            items_ = std::move(other.items_);
            positions_ = std::move(other.positions_);
            other.clear();
        }
        return *this;
    }

    iterator begin() noexcept { return items_.begin(); }
    const_iterator begin() const noexcept { return items_.begin(); }
    const_iterator cbegin() const noexcept { return items_.cbegin(); }
    iterator end() noexcept { return items_.end(); }
    const_iterator end() const noexcept { return items_.end(); }
    const_iterator cend() const noexcept { return items_.cend(); }
    reverse_iterator rbegin() noexcept { return items_.rbegin(); }
    const_reverse_iterator rbegin() const noexcept { return items_.rbegin(); }
    reverse_iterator rend() noexcept { return items_.rend(); }
    const_reverse_iterator rend() const noexcept { return items_.rend(); }

    bool empty() const noexcept { return items_.empty(); }
    size_type size() const noexcept { return items_.size(); }
    size_type max_size() const noexcept { return items_.max_size(); }
    void reserve(size_type n) { items_.reserve(n); }

    iterator find(std::string_view key) { return At(positions_.Find(items_, key)); }
    const_iterator find(std::string_view key) const { return At(positions_.Find(items_, key)); }
    size_type count(std::string_view key) const { return find(key) == end() ? 0 : 1; }
    bool contains(std::string_view key) const { return find(key) != end(); }

    T& at(std::string_view key) { return Existing(find(key))->second; }
    const T& at(std::string_view key) const { return Existing(find(key))->second; }

    T& operator[](std::string_view key) { return emplace(key, T{}).first->second; }
    const T& operator[](std::string_view key) const { return at(key); }

    // Adds (key, value made from args) unless the key is present; answers where the key is
    // and whether it was added.
    template <class K, class... Args>
        requires std::is_convertible_v<const K&, std::string_view>
    std::pair<iterator, bool> emplace(K&& key, Args&&... args) {
        if (auto it = find(key); it != end()) return {it, false};
        items_.emplace_back(std::piecewise_construct, std::forward_as_tuple(std::forward<K>(key)),
                            std::forward_as_tuple(std::forward<Args>(args)...));
        try {
            positions_.Appended(items_);
        } catch (...) {
            items_.pop_back();  // the index could not take it: as if never added
            throw;
        }
        return {std::prev(end()), true};
    }

    std::pair<iterator, bool> insert(const value_type& value) {
        return emplace(value.first, value.second);
    }
    std::pair<iterator, bool> insert(value_type&& value) {
        return emplace(value.first, std::move(value.second));
    }
    // The position is only a hint (an inserter's): the order is the order of insertion.
    iterator insert(const_iterator /*hint*/, const value_type& value) {
        return insert(value).first;
    }
    iterator insert(const_iterator /*hint*/, value_type&& value) {
        return insert(std::move(value)).first;
    }
    template <class It>
    void insert(It first, It last) {
        for (; first != last; ++first) insert(*first);
    }

    size_type erase(std::string_view key) {
        auto it = find(key);
        if (it == end()) return 0;
        erase(it);
        return 1;
    }
    iterator erase(const_iterator pos) { return erase(pos, std::next(pos)); }
    // Moves the later entries up over the erased ones (the key part cannot be assigned, so
    // each is made anew in place).
    iterator erase(const_iterator first, const_iterator last) {
        const auto offset = first - items_.cbegin();
        const auto gone = last - first;
        if (gone == 0) return items_.begin() + offset;
        for (auto it = items_.begin() + offset; it + gone != items_.end(); ++it) {
            it->~value_type();
            new (&*it) value_type(std::move(*(it + gone)));
        }
        for (difference_type i = 0; i < gone; ++i) items_.pop_back();
        positions_.Rebuild(items_);
        return items_.begin() + offset;
    }

    void clear() noexcept {
        items_.clear();
        positions_.Rebuild(items_);  // an empty list holds no index: cannot throw
    }
    void swap(IndexedOrderedMap& other) noexcept {
        items_.swap(other.items_);
        std::swap(positions_, other.positions_);
    }

    friend bool operator==(const IndexedOrderedMap& a, const IndexedOrderedMap& b) {
        return a.items_ == b.items_;
    }
    friend auto operator<=>(const IndexedOrderedMap& a, const IndexedOrderedMap& b) {
        return a.items_ <=> b.items_;
    }

private:
    iterator At(size_t position) {
        return position == KeyPositions::npos ? end()
                                              : begin() + static_cast<difference_type>(position);
    }
    const_iterator At(size_t position) const {
        return position == KeyPositions::npos ? end()
                                              : begin() + static_cast<difference_type>(position);
    }
    template <class It>
    It Existing(It it) const {
        if (it == items_.end()) throw std::out_of_range("key not found");
        return it;
    }

    Container items_;
    KeyPositions positions_;
};

}  // namespace vorn::runtime
