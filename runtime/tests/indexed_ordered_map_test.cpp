#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/collections/IndexedOrderedMap.h"
#include "runtime/encoding/OrderedJson.h"
#include "runtime/storage/StringifyHelper.h"

using namespace vorn::runtime;

namespace {

using Map = IndexedOrderedMap<std::string, int>;

std::vector<std::string> KeysOf(const Map& m) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : m) keys.push_back(key);
    return keys;
}

// Keys named in falling order, so insertion order and name order differ.
std::string Key(int i, int n) {
    return "k" + std::to_string(n - 1 - i);
}

}  // namespace

// Small and large maps alike (a large one finds keys through its index): insertion order,
// adding a present key, erasing, copying and moving keep every key where it belongs.
TEST(IndexedOrderedMapTest, OrderLookupAndEraseHoldForSmallAndLargeMaps) {
    for (int n : {4, 15, 16, 17, 1000}) {
        Map m;
        std::vector<std::string> order;
        for (int i = 0; i < n; ++i) {
            order.push_back(Key(i, n));
            EXPECT_TRUE(m.emplace(order.back(), i).second);
        }
        EXPECT_FALSE(m.emplace(order[1], -1).second);  // present: the value stays
        m[order[2]] = -2;                              // in place
        EXPECT_FALSE(m.insert({order[0], 99}).second);
        for (int i = 0; i < n; ++i) EXPECT_EQ(m.at(order[i]), i == 2 ? -2 : i) << n;
        EXPECT_EQ(m.find("absent"), m.end());
        EXPECT_EQ(m.count(order[n - 1]), 1u);
        EXPECT_THROW(m.at("absent"), std::out_of_range);
        EXPECT_EQ(KeysOf(m), order);

        EXPECT_EQ(m.erase(order[0]), 1u);
        EXPECT_EQ(m.erase(order[0]), 0u);
        order.erase(order.begin());
        auto next = m.erase(m.begin() + 1);  // by position: the later ones move up
        EXPECT_EQ(next->first, order[2]);
        order.erase(order.begin() + 1);
        m["new"] = 7;
        order.push_back("new");
        EXPECT_EQ(KeysOf(m), order) << n;
        for (size_t i = 0; i < order.size(); ++i)
            EXPECT_EQ(m.find(order[i]), m.begin() + static_cast<long>(i)) << n << " " << i;

        Map copy = m;  // a copy finds its own entries
        EXPECT_EQ(copy.find("new"), copy.end() - 1);
        Map moved = std::move(copy);
        EXPECT_EQ(moved.at("new"), 7);
        EXPECT_TRUE(copy.empty());  // a moved-from map is empty
        EXPECT_EQ(copy.find("new"), copy.end());
        m.clear();
        EXPECT_EQ(m.find(order[0]), m.end());
        m["again"] = 1;
        EXPECT_EQ(KeysOf(m), std::vector<std::string>{"again"});
    }
}

// The stored-value reader with 100,000 distinct keys: each key once, in the order written,
// each found (a walk per key took seconds here), and the text written back is the same.
TEST(IndexedOrderedMapTest, StoredValueReaderReadsAnObjectOfManyKeysInOrder) {
    constexpr int n = 100000;
    std::string text = "{";
    for (int i = 0; i < n; ++i) text += (i ? ",\"" : "\"") + Key(i, n) + "\":" + std::to_string(i);
    text += "}";
    const StringifyHelper::Json json = StringifyHelper::Parse(text);
    ASSERT_EQ(json.size(), static_cast<size_t>(n));
    EXPECT_EQ(json.begin().key(), Key(0, n));
    for (int i = 0; i < n; ++i) ASSERT_EQ(json.at(Key(i, n)), i) << i;
    EXPECT_EQ(StringifyHelper::JSONSerialization(json), text);

    // A repeated key keeps its first place and takes the last value, as before.
    const auto repeated = StringifyHelper::Parse(R"({"b":1,"a":2,"b":3})");
    EXPECT_EQ(StringifyHelper::JSONSerialization(repeated), R"({"b":3,"a":2})");
}
