/*
 * Checks two containers that pair a linked order with lookup by key, and the helper that merges
 * ordered maps. The dictionary drops its oldest arrival when it is full, and neither reads nor
 * updates renew an entry. The list keeps items under unique keys and can move them to either end.
 * Results are compared as whole sequences, because order is the main promise here.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/LogCapture.h"
#include "runtime/collections/CapacityLinkedDictionary.h"
#include "runtime/collections/LinkedHashList.h"
#include "runtime/collections/VDictionaryUtils.h"

using namespace vorn::runtime;
using vorn::engine::LogCapture;
using vorn::engine::LogKind;

namespace {

using Dict = CapacityLinkedDictionary<std::string, int>;
using Keys = std::vector<std::string>;

// Fails for one chosen key, which is a way to raise an exception inside the dictionary's own
// operations.
struct PickyHash {
    size_t operator()(const std::string& s) const {
        if (s == "bad") throw std::runtime_error("cannot hash bad");
        return std::hash<std::string>{}(s);
    }
};

// An insertion-ordered text-keyed map, as the chat layers' JSON objects are.
class OrderedMap {
public:
    using Item = std::pair<std::string, int>;
    // Finds the key by walking the list and appends it with 0 if absent. The returned reference
    // points into the vector, so a later append can invalidate it.
    int& operator[](const std::string& key) {
        for (auto& item : items_)
            if (item.first == key) return item.second;
        return items_.emplace_back(key, 0).second;
    }
    bool empty() const { return items_.empty(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    const std::vector<Item>& items() const { return items_; }

private:
    std::vector<Item> items_;
};

OrderedMap Make(std::vector<std::pair<std::string, int>> items) {
    OrderedMap m;
    // A repeated key keeps its first place and takes the last value.
    for (auto& [k, v] : items) m[k] = v;
    return m;
}

}  // namespace

TEST(CapacityLinkedDictionaryTest, EvictsByAgeOfInsertionOnly) {
    struct Case {
        const char* name;
        std::vector<std::pair<char, std::pair<std::string, int>>> steps;  // s: Set, g: TryGet
        Keys left;
    } cases[] = {
        {"read does not protect",
         {{'s', {"a", 1}}, {'s', {"b", 2}}, {'g', {"a", 0}}, {'s', {"c", 3}}},
         {"b", "c"}},
        {"update is no arrival",
         {{'s', {"a", 1}}, {'s', {"b", 2}}, {'s', {"a", 3}}, {'s', {"c", 4}}},
         {"b", "c"}},
        {"present keys never evict",
         {{'s', {"a", 1}}, {'s', {"b", 2}}, {'s', {"b", 5}}, {'s', {"a", 6}}},
         {"a", "b"}},
    };
    // Each case starts with an empty dictionary of capacity 2. In "update is no arrival", a and b
    // fill it, a is set again without moving, and c then pushes out a, the oldest arrival,
    // although it was just written.
    for (auto& c : cases) {
        Dict dict(2);
        for (auto& [op, kv] : c.steps) {
            if (op == 's') dict.Set(kv.first, kv.second);
            if (op == 'g') dict.TryGet(kv.first);
        }
        EXPECT_EQ(dict.LinkKeys(), c.left) << c.name;
    }
    Dict dict(2);
    dict.Set("a", 1);
    dict.Set("b", 2);
    dict.Set("a", 3);
    dict.Set("c", 4);
    EXPECT_EQ(dict.TryGet("b"), 2);
    EXPECT_EQ(dict.TryGet("c"), 4);
    EXPECT_EQ(dict.TryGet("a"), std::nullopt);
}

TEST(CapacityLinkedDictionaryTest, OrderGettersAndEmptyDefaults) {
    // A capacity of zero or below is replaced by 255.
    EXPECT_EQ(Dict(0).Capacity(), 255);
    EXPECT_EQ(Dict(-7).Capacity(), 255);
    Dict dict(4);
    // An empty dictionary gives no copy at all rather than an empty one.
    EXPECT_FALSE(dict.CopyDic().has_value());
    // First and last on an empty dictionary return default-constructed values, so a result of 0
    // does not prove that an entry exists.
    EXPECT_EQ(dict.FirstKey(), "");
    EXPECT_EQ(dict.LastKey(), "");
    EXPECT_EQ(dict.FirstValue(), 0);
    EXPECT_EQ(dict.LastValue(), 0);
    EXPECT_FALSE(dict.ContainsKey("a"));
    EXPECT_EQ(dict.TryGet("a"), std::nullopt);

    dict.Set("a", 1);
    dict.Set("b", 2);
    dict.Set("a", 3);
    EXPECT_EQ(dict.LinkKeys(), (Keys{"a", "b"}));
    EXPECT_EQ(dict.Keys(), (Keys{"a", "b"}));
    EXPECT_EQ(dict.Values(), (std::vector<int>{3, 2}));
    EXPECT_EQ(dict.FirstKey(), "a");
    EXPECT_EQ(dict.FirstValue(), 3);
    EXPECT_EQ(dict.LastKey(), "b");
    EXPECT_EQ(dict.LastValue(), 2);
    auto copy = dict.CopyDic();
    ASSERT_TRUE(copy);
    dict.Set("c", 9);
    // The copy is independent: adding c to the original leaves it at two entries.
    EXPECT_EQ(copy->size(), 2u);
}

TEST(CapacityLinkedDictionaryTest, CapacityRemoveCleanAndSetRange) {
    Dict dict(4);
    dict.SetRange(std::vector<std::pair<std::string, int>>{});
    EXPECT_EQ(dict.Count(), 0);
    dict.SetRange({{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}});
    // Zero, negative numbers and the current capacity change nothing.
    for (int ignored : {0, -1, 4}) dict.Capacity(ignored);
    EXPECT_EQ(dict.Capacity(), 4);
    EXPECT_EQ(dict.Count(), 4);
    // Shrinking evicts at once, oldest first, so of a to d only d stays.
    dict.Capacity(1);
    EXPECT_EQ(dict.Count(), 1);
    EXPECT_EQ(dict.LinkKeys(), (Keys{"d"}));

    EXPECT_FALSE(dict.Remove("a"));
    EXPECT_TRUE(dict.Remove("d"));
    EXPECT_EQ(dict.Count(), 0);
    dict.Capacity(3);
    dict.SetRange({{"x", 1}, {"y", 2}, {"z", 3}, {"w", 4}});
    // The fourth entry goes over the capacity of 3 and evicts x.
    EXPECT_EQ(dict.LinkKeys(), (Keys{"y", "z", "w"}));
    dict.Clean();
    EXPECT_EQ(dict.Count(), 0);
    // Cleaning an empty dictionary is allowed, and it can be filled again afterwards.
    dict.Clean();
    dict.Set("q", 1);
    dict.Dispose();
    EXPECT_EQ(dict.Count(), 0);
}

// A derived cache's Set runs for single sets; SetRange keeps to the base rule.
TEST(CapacityLinkedDictionaryTest, SetRangeBypassesAnOverriddenSet) {
    struct Remembering : CapacityLinkedDictionary<std::string, int> {
        int last = -1;
        // Notes the value after the base has stored it, so last shows whether this override was
        // called.
        void Set(const std::string& key, const int& value) override {
            CapacityLinkedDictionary::Set(key, value);
            last = value;
        }
    } dict;
    dict.Set("a", 5);
    EXPECT_EQ(dict.last, 5);
    dict.SetRange({{"b", 6}});
    // last stays at 5 although b is stored. A derived class that must see every write cannot rely
    // on Set alone.
    EXPECT_EQ(dict.last, 5);
    EXPECT_EQ(dict.TryGet("b"), 6);
}

TEST(CapacityLinkedDictionaryTest, InternalFaultsAreLoggedAndSwallowed) {
    LogCapture log;
    CapacityLinkedDictionary<std::string, int, PickyHash> dict(2);
    dict.Set("a", 1);
    dict.Set("b", 2);
    // The dictionary is full here, so the hash has to fail before anything is evicted for a to
    // survive.
    dict.Set("bad", 3);  // a failed arrival costs the oldest entry nothing
    EXPECT_EQ(dict.LinkKeys(), (Keys{"a", "b"}));
    EXPECT_FALSE(dict.ContainsKey("bad"));
    EXPECT_EQ(dict.TryGet("bad"), std::nullopt);
    // One message each from Set, ContainsKey and TryGet; the caller sees only an ordinary miss.
    EXPECT_EQ(log.Count(LogKind::Error, "cannot hash bad"), 3);
}

TEST(LinkedHashListTest, TwoParameterForm) {
    LinkedHashList<std::string, int> list;
    // Taking or peeking from an empty list gives a default item instead of an exception.
    EXPECT_EQ(list.PopFirst(), "");
    EXPECT_EQ(list.PopLast(), "");
    EXPECT_EQ(list.PeekFirst(), "");
    EXPECT_EQ(list.Count(), 0);

    list.AddLast("b", 2);
    list.AddFirst("a", 1);
    list.AddLast("c", 3);
    // The key decides, not the item: "again" is new but 3 is in use. The list is unchanged, as the
    // count of 3 shows.
    EXPECT_THROW(list.AddLast("again", 3), std::invalid_argument);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(std::vector<std::string>(list.begin(), list.end()),
              (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(list.ContainsItem("b"));
    EXPECT_FALSE(list.ContainsItem("z"));
    EXPECT_TRUE(list.ContainsKey(3));
    EXPECT_EQ(list.PeekFirst(), "a");
    EXPECT_EQ(list.PeekLast(), "c");

    // From a, b, c, moving key 3 to the front gives c, a, b, and moving key 1 to the end gives c,
    // b, a.
    EXPECT_TRUE(list.MoveToFirst(3));
    EXPECT_TRUE(list.MoveToLast(1));
    EXPECT_FALSE(list.MoveToLast(9));
    EXPECT_EQ(std::vector<std::string>(list.begin(), list.end()),
              (std::vector<std::string>{"c", "b", "a"}));

    EXPECT_EQ(list.Remove(2), "b");
    EXPECT_EQ(list.Remove(2), "");
    EXPECT_EQ(list.PopFirst(), "c");
    // Popping must drop the key from the index too, or the key could not be used again below.
    EXPECT_FALSE(list.ContainsKey(3));
    list.AddLast("c", 3);  // the key is free again
    // Removes the c just added, which leaves a as the only item for PopLast.
    list.RemoveLast();
    EXPECT_EQ(list.PopLast(), "a");
    EXPECT_EQ(list.Count(), 0);
    list.AddLast("x", 1);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(list.ContainsKey(1));
}

TEST(LinkedHashListTest, OneParameterFormIndexesEveryItemUnderItself) {
    LinkedHashList<std::string> list;
    // In this form the item is its own key, so the second argument has no effect on lookup.
    list.AddLast("x", "y");
    EXPECT_FALSE(list.ContainsKey("y"));
    EXPECT_TRUE(list.ContainsKey("x"));
    list.AddFirst("w");
    list.AddLast("z");
    // The list was w, x, z, so this gives x, z, w.
    EXPECT_TRUE(list.MoveToLast("w"));
    EXPECT_EQ(std::vector<std::string>(list.begin(), list.end()),
              (std::vector<std::string>{"x", "z", "w"}));
    EXPECT_EQ(list.Remove("x"), "x");
    EXPECT_THROW(list.AddFirst("z"), std::invalid_argument);
    EXPECT_EQ(list.Count(), 2);
}

TEST(VDictionaryUtilsTest, MergeOrderAndShortCuts) {
    auto merged = VDictionaryUtils::Merge(Make({{"a", 1}, {"b", 2}}), Make({{"b", 3}, {"c", 4}}));
    // b keeps the place it had in the first map but takes the second map's value.
    EXPECT_EQ(merged.items(), (std::vector<OrderedMap::Item>{{"a", 1}, {"b", 3}, {"c", 4}}));

    auto dist = std::make_shared<OrderedMap>(Make({{"a", 1}}));
    auto source = std::make_shared<OrderedMap>(Make({{"c", 4}}));
    auto empty = std::make_shared<OrderedMap>();
    std::shared_ptr<OrderedMap> absent;
    // When one side is null or empty, the other pointer itself is returned without a copy, so the
    // caller then shares that map and changes to it show in both places.
    EXPECT_EQ(VDictionaryUtils::Merge(absent, source).get(), source.get());
    EXPECT_EQ(VDictionaryUtils::Merge(dist, absent).get(), dist.get());
    EXPECT_EQ(VDictionaryUtils::Merge(absent, absent), nullptr);
    EXPECT_EQ(VDictionaryUtils::Merge(empty, source).get(), source.get());
    EXPECT_EQ(VDictionaryUtils::Merge(dist, empty).get(), dist.get());

    auto both = VDictionaryUtils::Merge(dist, source);
    ASSERT_TRUE(both);
    // With entries on both sides a new map is built, which is what leaves the arguments as they
    // were.
    EXPECT_NE(both.get(), dist.get());
    EXPECT_EQ(both->items(), (std::vector<OrderedMap::Item>{{"a", 1}, {"c", 4}}));
    EXPECT_EQ(dist->items().size(), 1u);  // arguments untouched
    EXPECT_EQ(source->items().size(), 1u);
}
