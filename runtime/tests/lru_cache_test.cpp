/*
 * Pins the behaviour of three size-bounded containers that drop their least recently used entry,
 * along with their logging of faults and their use from many threads. Most cases fill a container
 * of two to five entries past its bound and then check which keys survive. The reads matter to the
 * order: TryGet moves a key to the head, while ContainsKey and Keys leave the order alone, so a
 * check placed between writes can change what is evicted next.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/LogCapture.h"
#include "runtime/cache/VLRUCache.h"
#include "runtime/cache/VLRUHashSet.h"
#include "runtime/cache/VTCache.h"

using namespace vorn::runtime;
using vorn::engine::LogCapture;
using vorn::engine::LogKind;

namespace {

// A key the map cannot hash: stands in for any fault inside the underlying containers.
struct PickyHash {
    size_t operator()(const std::string& s) const {
        // A single key throws, so one cache can hold working keys next to the faulty one and show
        // that they are unaffected.
        if (s == "bad") throw std::runtime_error("cannot hash bad");
        return std::hash<std::string>{}(s);
    }
};

using Cache = VLRUCache<std::string, int>;
using PickyCache = VLRUCache<std::string, int, PickyHash>;
using Pairs = std::vector<std::pair<std::string, int>>;

// Takes the vector by value, so the sort works on a private copy. Used where a check is about
// which keys are left and not about their order.
std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// Makes a key check independent of the order in which Keys lists them; that order has its own test
// below.
std::vector<std::string> KeysOf(const Cache& cache) {
    return Sorted(cache.Keys());
}

}  // namespace

TEST(VLRUCacheTest, CapacityDefaultsTo255ForZeroOrLess) {
    struct Case {
        int given, expected;
    } cases[] = {{0, 255}, {-1, 255}, {-1000, 255}, {1, 1}, {1500, 1500}};
    for (auto c : cases) EXPECT_EQ(Cache(c.given).Capacity(), c.expected) << c.given;
    EXPECT_EQ(Cache().Capacity(), 255);
    // The extra parentheses keep the preprocessor from splitting the macro argument at the comma
    // inside the template arguments.
    EXPECT_EQ((VTCache<int, int>(0).Capacity()), 255);
    EXPECT_EQ(VLRUHashSet<int>(-5).Capacity(), 255);
}

TEST(VLRUCacheTest, RecencyDecidesWhichKeyIsEvicted) {
    // Each step: set (s), read with TryGet (g) or ContainsKey (c); then the keys left.
    struct Case {
        const char* name;
        std::vector<std::pair<char, std::string>> steps;
        // Must be written in ascending order, because it is compared with sorted keys. In the
        // first case reading a leaves b as the oldest, so setting c drops b and a, c remain.
        std::vector<std::string> left;
    } cases[] = {
        {"read protects", {{'s', "a"}, {'s', "b"}, {'g', "a"}, {'s', "c"}}, {"a", "c"}},
        {"no read", {{'s', "a"}, {'s', "b"}, {'s', "c"}}, {"b", "c"}},
        {"contains does not protect", {{'s', "a"}, {'s', "b"}, {'c', "a"}, {'s', "c"}}, {"b", "c"}},
        {"rewrite refreshes", {{'s', "a"}, {'s', "b"}, {'s', "a"}, {'s', "c"}}, {"a", "c"}},
        {"missed read changes nothing",
         {{'s', "a"}, {'s', "b"}, {'g', "z"}, {'s', "c"}},
         {"b", "c"}},
    };
    for (auto& c : cases) {
        // With room for two, the third distinct key in each case forces exactly one eviction,
        // which is why the count is 2 every time.
        Cache cache(2);
        for (auto& [op, key] : c.steps) {
            if (op == 's') cache.Set(key, 1);
            // The result is dropped on purpose; the step is here for its effect on the order.
            if (op == 'g') cache.TryGet(key);
            if (op == 'c') cache.ContainsKey(key);
        }
        EXPECT_EQ(KeysOf(cache), c.left) << c.name;
        EXPECT_EQ(cache.Count(), 2) << c.name;
    }
}

TEST(VLRUCacheTest, SetReplacesWithoutEvicting) {
    Cache cache(2);
    cache.Set("a", 1);
    cache.Set("b", 2);
    // The cache is full here, yet a is already present, so its value is overwritten in place and b
    // is not pushed out.
    cache.Set("a", 3);
    EXPECT_EQ(cache.Count(), 2);
    EXPECT_EQ(cache.TryGet("a"), 3);
    EXPECT_EQ(cache.TryGet("b"), 2);
    // A miss yields nullopt and leaves the order as it was, so b is still at the head for the next
    // check.
    EXPECT_EQ(cache.TryGet("z"), std::nullopt);
    EXPECT_EQ(cache.FirstKey(), "b");  // the last read
}

TEST(VLRUCacheTest, RemoveCleanAndFirstOnEmpty) {
    Cache cache(3);
    // An empty cache answers with default-constructed values and does not throw, so a FirstValue
    // of 0 cannot be told apart from a stored 0.
    EXPECT_EQ(cache.FirstKey(), "");
    EXPECT_EQ(cache.FirstValue(), 0);
    cache.Clean();
    EXPECT_EQ(cache.Count(), 0);
    EXPECT_FALSE(cache.Remove("a"));

    cache.SetRange(Pairs{{"a", 1}, {"b", 2}});
    EXPECT_FALSE(cache.Remove("z"));
    EXPECT_EQ(cache.Count(), 2);
    // b was written last and is the head; removing it has to hand the head over to a, which the
    // FirstKey check confirms.
    EXPECT_TRUE(cache.Remove("b"));
    EXPECT_EQ(cache.Count(), 1);
    EXPECT_FALSE(cache.ContainsKey("b"));
    EXPECT_EQ(cache.FirstKey(), "a");
    EXPECT_EQ(cache.FirstValue(), 1);
    cache.Clean();
    EXPECT_EQ(cache.Count(), 0);
    EXPECT_EQ(cache.FirstKey(), "");
}

TEST(VLRUCacheTest, CapacitySetterIgnoresBadValuesAndEvictsLeastRecent) {
    Cache cache(5);
    for (auto k : {"a", "b", "c", "d", "e"}) cache.Set(k, 0);
    cache.TryGet("a");  // order now a e d c b
    // Unlike in the constructor, 0 and negative values do not select 255 here but leave the
    // capacity alone. 5 is the current value and must not evict either.
    for (int ignored : {0, -3, 5}) {
        cache.Capacity(ignored);
        EXPECT_EQ(cache.Capacity(), 5);
        EXPECT_EQ(cache.Count(), 5);
    }
    // Shrinking from 5 to 2 evicts three entries in one call: b, c and d go from the tail, a and e
    // stay.
    cache.Capacity(2);
    EXPECT_EQ(cache.Capacity(), 2);
    EXPECT_EQ(cache.Count(), 2);
    EXPECT_EQ(KeysOf(cache), (std::vector<std::string>{"a", "e"}));
    cache.Capacity(4);  // raising keeps what is there
    EXPECT_EQ(cache.Count(), 2);
}

TEST(VLRUCacheTest, SetRangeKeepsTheLastCapacityPairsInOrder) {
    Cache cache(3);
    cache.SetRange(Pairs{});
    EXPECT_EQ(cache.Count(), 0);
    // Five pairs into three places: p and q are dropped, and t, written last, is the head.
    cache.SetRange(Pairs{{"p", 1}, {"q", 2}, {"r", 3}, {"s", 4}, {"t", 5}});
    EXPECT_EQ(KeysOf(cache), (std::vector<std::string>{"r", "s", "t"}));
    EXPECT_EQ(cache.FirstKey(), "t");
    // A std::map enumerates in key order.
    Cache sorted(2);
    // The map yields a, m, z whatever order it was written in, so with two places it is a that
    // falls out.
    sorted.SetRange(std::map<std::string, int>{{"z", 1}, {"a", 2}, {"m", 3}});
    EXPECT_EQ(KeysOf(sorted), (std::vector<std::string>{"m", "z"}));
    sorted.SetRange({{"k", 7}});
    EXPECT_EQ(sorted.FirstValue(), 7);
}

TEST(VLRUCacheTest, SnapshotsAreCopiesInInsertionOrder) {
    Cache cache(4);
    // An empty cache gives a present but empty map, so callers can tell it from an absent result.
    EXPECT_TRUE(cache.CopyDic().has_value());
    EXPECT_TRUE(cache.CopyDic()->empty());
    cache.SetRange(Pairs{{"c", 3}, {"a", 1}, {"b", 2}});
    // This read and the rewrite of a change the recency but not the listing: Keys and Values stay
    // in the order c, a, b.
    cache.TryGet("c");
    cache.Set("a", 10);
    EXPECT_EQ(cache.Keys(), (std::vector<std::string>{"c", "a", "b"}));
    EXPECT_EQ(cache.Values(), (std::vector<int>{3, 10, 2}));

    auto keys = cache.Keys();
    auto copy = cache.CopyDic();
    // Recency is now a, c, b from newest to oldest. d takes the free fourth place, and e then
    // evicts b. The snapshots taken above must still hold three entries.
    cache.Set("d", 4);
    cache.Set("e", 5);  // evicts b
    EXPECT_EQ(keys.size(), 3u);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->size(), 3u);
    EXPECT_EQ(copy->at("a"), 10);
    EXPECT_EQ(cache.Keys(), (std::vector<std::string>{"c", "a", "d", "e"}));
}

TEST(VLRUCacheTest, InternalFaultsAreLoggedAndSwallowed) {
    LogCapture log;
    PickyCache cache(5);
    cache.Set("a", 1);
    cache.Set("bad", 2);
    EXPECT_FALSE(cache.ContainsKey("bad"));
    EXPECT_EQ(cache.TryGet("bad"), std::nullopt);
    EXPECT_EQ(cache.Count(), 1);
    // One error each from Set, ContainsKey and TryGet; none of them lets the exception reach the
    // caller.
    EXPECT_EQ(log.Count(LogKind::Error, "cannot hash bad"), 3);

    // A fault ends the batch: pairs before it stay, pairs after it are not applied.
    cache.SetRange(Pairs{{"b", 1}, {"bad", 2}, {"c", 3}});
    EXPECT_TRUE(cache.ContainsKey("b"));
    EXPECT_FALSE(cache.ContainsKey("c"));
    EXPECT_EQ(cache.Count(), 2);
    EXPECT_EQ(log.Count(LogKind::Error, "cannot hash bad"), 4);

    // VTCache swallows the same fault but logs it as a warning, so the two kinds have to be
    // counted separately.
    VTCache<std::string, int, PickyHash> twin;
    twin.Set("bad", 1);
    EXPECT_EQ(log.Count(LogKind::Warning, "cannot hash bad"), 1);
}

TEST(VLRUCacheTest, DisposeEmpties) {
    Cache cache;
    cache.Set("a", 1);
    cache.Dispose();
    // Count can still be called after Dispose and reports 0.
    EXPECT_EQ(cache.Count(), 0);
}

TEST(VTCacheTest, FollowsTheSameRules) {
    VTCache<std::string, int> cache(2);
    cache.Set("a", 1);
    cache.Set("b", 2);
    EXPECT_EQ(cache.TryGet("a"), 1);
    cache.Set("c", 3);
    EXPECT_TRUE(cache.ContainsKey("a"));
    EXPECT_FALSE(cache.ContainsKey("b"));
    // The order is c, a: the ContainsKey call above did not refresh a, so shrinking to one place
    // keeps c.
    cache.Capacity(1);
    EXPECT_EQ(cache.Keys(), (std::vector<std::string>{"c"}));
    EXPECT_EQ(cache.Values(), (std::vector<int>{3}));
    cache.Clean();
    EXPECT_EQ(cache.Count(), 0);
    cache.Clean();
    EXPECT_EQ(cache.Count(), 0);
}

// Set differs here from the map cache: setting a key that is already present does not refresh it.
// SetRange does, so the same three keys lose a in the first block and b in the second.
TEST(VLRUHashSetTest, SetKeepsPlaceAndSetRangeMovesToHead) {
    {
        VLRUHashSet<std::string> set(2);
        set.Set("a");
        set.Set("b");
        set.Set("a");  // stays the oldest
        set.Set("c");
        EXPECT_FALSE(set.ContainsKey("a"));
        EXPECT_EQ(Sorted(set.ToList()), (std::vector<std::string>{"b", "c"}));
        EXPECT_EQ(set.FirstKey(), "c");
    }
    {
        VLRUHashSet<std::string> set(2);
        set.Set("a");
        set.Set("b");
        set.SetRange(std::vector<std::string>{"a"});  // a becomes the newest
        set.Set("c");
        EXPECT_FALSE(set.ContainsKey("b"));
        EXPECT_EQ(Sorted(set.ToList()), (std::vector<std::string>{"a", "c"}));
    }
}

TEST(VLRUHashSetTest, RemoveCleanCapacityAndList) {
    VLRUHashSet<int> set(4);
    EXPECT_EQ(set.FirstKey(), 0);
    set.SetRange({});
    set.SetRange({5, 6, 7, 8, 9});  // 5 is evicted
    EXPECT_EQ(set.Count(), 4);
    EXPECT_EQ(set.ToList(), (std::vector<int>{6, 7, 8, 9}));
    EXPECT_FALSE(set.Remove(5));
    EXPECT_TRUE(set.Remove(7));
    EXPECT_EQ(set.Count(), 3);
    // Zero is ignored and 4 is the current capacity, so neither call changes anything before the
    // real shrink to 1, which keeps the newest key, 9.
    set.Capacity(0);
    set.Capacity(4);
    EXPECT_EQ(set.Capacity(), 4);
    set.Capacity(1);
    EXPECT_EQ(set.ToList(), (std::vector<int>{9}));
    set.Clean();
    EXPECT_EQ(set.Count(), 0);
    EXPECT_EQ(set.FirstKey(), 0);
}

// Eight threads mixing every kind of access on one cache. Checked: the size never passes the
// capacity, every hit carries the value written for its key, and the run ends (no deadlock).
TEST(VLRUCacheStressTest, EightThreadsMixingReadsAndWrites) {
    constexpr int kCapacity = 64, kThreads = 8, kOps = 10000, kKeys = 200;
    VLRUCache<int, int> cache(kCapacity);
    // Threads only raise these flags; the assertions run on the main thread after the joins.
    std::atomic<bool> oversize{false}, wrongValue{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // A fixed seed per thread repeats the same operations on each run, while the
            // interleaving still varies.
            std::mt19937 rng(static_cast<unsigned>(t) * 7919u + 1u);
            std::uniform_int_distribution<int> key(0, kKeys - 1), op(0, 99);
            for (int i = 0; i < kOps; ++i) {
                // o picks the operation by percentage: 35 Set, 35 TryGet, 8 ContainsKey, 6 Remove
                // and smaller shares for the rest. With 200 keys for 64 places, eviction goes on
                // throughout.
                const int k = key(rng), o = op(rng);
                if (o < 35) {
                    // The value follows from the key, so a reader can verify a hit without any
                    // shared record of writes.
                    cache.Set(k, k * 3);
                } else if (o < 70) {
                    if (auto v = cache.TryGet(k); v && *v != k * 3) wrongValue = true;
                } else if (o < 78) {
                    cache.ContainsKey(k);
                } else if (o < 84) {
                    cache.Remove(k);
                } else if (o < 88) {
                    cache.SetRange(std::vector<std::pair<int, int>>{
                        {k, k * 3}, {(k + 1) % kKeys, (k + 1) % kKeys * 3}});
                } else if (o < 92) {
                    if (cache.Keys().size() > kCapacity) oversize = true;
                } else if (o < 95) {
                    if (auto copy = cache.CopyDic(); !copy || copy->size() > kCapacity)
                        oversize = true;
                } else if (o < 97) {
                    cache.FirstValue();
                } else if (o < 98) {
                    cache.Capacity(kCapacity - (i % 2));  // flips between 63 and 64
                } else {
                    cache.Values();
                }
                if (cache.Count() > kCapacity) oversize = true;
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_FALSE(oversize);
    EXPECT_FALSE(wrongValue);
    // The last capacity set may be 63 or 64, so the bound is read from the cache and not taken
    // from the constant.
    EXPECT_LE(cache.Count(), cache.Capacity());
    EXPECT_EQ(cache.Keys().size(), static_cast<size_t>(cache.Count()));
}
