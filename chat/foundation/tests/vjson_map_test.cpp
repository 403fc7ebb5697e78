#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chat/foundation/json/VJsonValue.h"

using namespace vorn::chat;

namespace {

std::vector<std::string> KeysOf(const VJsonMap& m) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : m) keys.push_back(key);
    return keys;
}

}  // namespace

// Small and large objects alike (a large one finds keys through its index): first-appearance
// order, replacing in place, and erasing keep every key where it belongs.
TEST(VJsonMapTest, OrderReplaceAndEraseHoldForSmallAndLargeObjects) {
    for (int size : {3, 15, 16, 17, 1000}) {
        VJsonMap m;
        std::vector<std::string> order;
        for (int i = 0; i < size; ++i) {
            order.push_back("k" + std::to_string(i));
            m.Set(order.back(), i);
        }
        m.Set("k1", -1);  // in place
        m["k2"] = -2;
        for (int i = 0; i < size; ++i) {
            const VJsonValue* v = m.Find(order[i]);
            ASSERT_NE(v, nullptr) << size << " " << order[i];
            EXPECT_EQ(v->AsInt32(), i == 1 ? -1 : i == 2 ? -2 : i) << size;
        }
        EXPECT_EQ(m.Find("absent"), nullptr);
        EXPECT_EQ(KeysOf(m), order);

        EXPECT_TRUE(m.Erase("k0"));
        EXPECT_FALSE(m.Erase("k0"));
        order.erase(order.begin());
        m["new"] = 7;
        order.push_back("new");
        EXPECT_EQ(KeysOf(m), order) << size;
        for (size_t i = 0; i < order.size(); ++i)
            EXPECT_EQ(&*m.Find(order[i]), &(m.begin() + static_cast<long>(i))->second) << size;
        VJsonMap copy = m;  // a copy finds its own items
        EXPECT_EQ(&*copy.Find("new"), &(copy.end() - 1)->second);
    }
}
