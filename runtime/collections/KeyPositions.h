#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vorn::runtime {

// Where each key sits in an insertion-ordered list of (text key, value) pairs, so finding a
// key costs the same however many keys the list holds (a walk made reading an object of
// 100,000 keys take seconds). A short list is walked, which is cheaper than hashing; from
// kIndexedFrom keys on, a hash index of positions is kept. The owner keeps the list and tells
// the index of each change. Not synchronised: the owner's rules hold.
class KeyPositions {
public:
    static constexpr size_t kIndexedFrom = 16;
    static constexpr size_t npos = static_cast<size_t>(-1);

    template <class Items>
    size_t Find(const Items& items, std::string_view key) const {
        if (index_.empty()) {
            for (size_t i = 0; i < items.size(); ++i)
                if (items[i].first == key) return i;
            return npos;
        }
        auto it = index_.find(key);
        return it == index_.end() ? npos : it->second;
    }

    // After a new key was appended to the list.
    template <class Items>
    void Appended(const Items& items) {
        if (!index_.empty())
            index_.emplace(items.back().first, items.size() - 1);
        else if (items.size() >= kIndexedFrom)
            Rebuild(items);
    }

    // After keys were erased from, or the list was replaced or emptied.
    template <class Items>
    void Rebuild(const Items& items) {
        index_.clear();
        if (items.size() < kIndexedFrom) return;
        index_.reserve(items.size());
        for (size_t i = 0; i < items.size(); ++i) index_.emplace(items[i].first, i);
    }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };
    std::unordered_map<std::string, size_t, Hash, std::equal_to<>> index_;
};

}  // namespace vorn::runtime
