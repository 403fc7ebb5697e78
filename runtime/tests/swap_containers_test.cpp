#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "runtime/collections/SwapDictionary.h"
#include "runtime/collections/SwapList.h"

using namespace vorn::runtime;

TEST(SwapList, StartsWithTwoEmptySidesOfCapacity16AndGrows) {
    SwapList<int> list;
    EXPECT_EQ(list.WorkingCount(), 0);
    EXPECT_EQ(list.WaitingCount(), 0);
    EXPECT_EQ(list.WorkingData().capacity(), 16u);
    EXPECT_EQ(list.WaitingData().capacity(), 16u);
    for (int i = 0; i < 17; ++i) list.Add(i);
    EXPECT_EQ(list.WorkingCount(), 17);
    EXPECT_GE(list.WorkingData().capacity(), 17u);
}

TEST(SwapList, SwapExchangesSidesAndTryRemoveSeesOnlyTheWorkingSide) {
    SwapList<int> list;
    list.AddRange(std::vector<int>{1, 2, 3});
    list.Swap();
    EXPECT_EQ(list.WaitingCount(), 3);
    EXPECT_EQ(list.WorkingCount(), 0);
    EXPECT_FALSE(list.TryRemove(2));  // only on the waiting side
    EXPECT_EQ(list.WaitingData(), (std::vector<int>{1, 2, 3}));

    list.Add(7);
    list.Add(8);
    list.Add(7);
    EXPECT_TRUE(list.TryRemove(7));  // first occurrence
    EXPECT_EQ(list.WorkingData(), (std::vector<int>{8, 7}));

    // The former waiting side still holds what the consumer did not clear.
    list.Swap();
    EXPECT_EQ(list.WorkingCount(), 3);
    EXPECT_EQ(list.WaitingCount(), 2);
    list.ClearWaitingData();
    list.Swap();
    EXPECT_EQ(list.WorkingCount(), 0);
    list.Clear();
    EXPECT_EQ(list.WaitingCount(), 0);
}

TEST(SwapList, ReleasedListIgnoresUse) {
    SwapList<int> list;
    list.Add(1);
    list.Release();
    list.Add(2);
    list.Swap();
    EXPECT_EQ(list.WorkingCount(), 0);
    EXPECT_EQ(list.WaitingCount(), 0);
    EXPECT_FALSE(list.TryRemove(1));
    // The sides read as empty, and what is put into them is not kept.
    EXPECT_TRUE(list.WorkingData().empty());
    list.WaitingData().push_back(3);
    EXPECT_TRUE(list.WaitingData().empty());
    EXPECT_EQ(list.WaitingCount(), 0);
}

// Many producers, one consumer swapping as fast as it can: every item arrives once, and each
// producer's items arrive in the order it added them.
TEST(SwapList, ProducersAcrossManySwapsLoseNothingAndKeepTheirOrder) {
    constexpr int kProducers = 4, kPerProducer = 20000;
    SwapList<std::pair<int, int>> list;
    std::atomic<int> done{0};
    // The second half waits for a swap, so the items always cross more than one swap,
    // however the threads are scheduled.
    std::atomic<bool> swapped{false};
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back([&, p] {
            for (int i = 0; i < kPerProducer; ++i) {
                if (i == kPerProducer / 2)
                    while (!swapped.load()) std::this_thread::yield();
                list.Add({p, i});
            }
            ++done;
        });
    std::vector<int> next(kProducers, 0);
    int received = 0, swaps = 0;
    bool ordered = true;
    while (received < kProducers * kPerProducer) {
        if (list.WorkingCount() == 0) {
            std::this_thread::yield();
            continue;
        }
        list.Swap();
        ++swaps;
        swapped.store(true);
        for (auto& [p, i] : list.WaitingData()) {
            ordered = ordered && next[p] == i;
            next[p] = i + 1;
            ++received;
        }
        list.ClearWaitingData();
    }
    for (auto& t : producers) t.join();
    EXPECT_TRUE(ordered);
    EXPECT_EQ(received, kProducers * kPerProducer);
    EXPECT_EQ(list.WorkingCount(), 0);
    EXPECT_GT(swaps, 1);
}

TEST(SwapDictionary, AddRejectsDuplicatesAndIndexerNeverOverwrites) {
    SwapDictionary<int, std::string> dic;
    dic.Add(1, "a");
    EXPECT_THROW(dic.Add(1, "b"), std::invalid_argument);
    EXPECT_THROW(dic.Set(1, "c"), std::invalid_argument);
    EXPECT_EQ(dic[1], "a");
    EXPECT_THROW((void)dic[2], std::out_of_range);
    EXPECT_EQ(dic.TryGetValue(1), std::optional<std::string>("a"));
    EXPECT_EQ(dic.TryGetValue(2), std::nullopt);
    EXPECT_TRUE(dic.Remove(1));
    EXPECT_FALSE(dic.Remove(1));
}

TEST(SwapDictionary, EnumerationYieldsTheWaitingSide) {
    SwapDictionary<int, int> dic;
    dic.Add(1, 10);
    dic.Add(2, 20);
    int seen = 0;
    for (auto& entry : dic) seen += entry.second;
    EXPECT_EQ(seen, 0);  // additions went to the working side
    dic.Swap();
    for (auto& entry : dic) seen += entry.second;
    EXPECT_EQ(seen, 30);
    EXPECT_EQ(dic.WorkingCount(), 0);
}

TEST(SwapDictionary, WaitingToWorkingStopsAtADuplicateAfterMovingTheEarlierEntries) {
    SwapDictionary<int, int> dic;
    dic.AddRange({{1, 10}, {2, 20}, {3, 30}});
    dic.Swap();
    dic.Add(2, 99);  // also on the working side now
    EXPECT_THROW(dic.SwapDataWaitingToWorking(), std::invalid_argument);
    EXPECT_EQ(dic.TryGetValue(1), 10);  // moved before the duplicate
    EXPECT_EQ(dic.TryGetValue(2), 99);  // the old value stays
    EXPECT_EQ(dic.TryGetValue(3), std::nullopt);
    EXPECT_EQ(dic.WaitingCount(), 3);  // the waiting side is left as it was
    dic.ClearWaitingData();
    EXPECT_EQ(dic.WaitingCount(), 0);
}

// Producers adding while the consumer swaps: with one lock for both, no entry lands in a side
// that the consumer has already taken and cleared.
TEST(SwapDictionary, ConcurrentAddsAcrossSwapsAreAllSeen) {
    constexpr int kProducers = 4, kPerProducer = 5000;
    SwapDictionary<int, int> dic;
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back([&, p] {
            for (int i = 0; i < kPerProducer; ++i) dic.Add(p * kPerProducer + i, i);
        });
    std::vector<char> seen(kProducers * kPerProducer, 0);
    int received = 0;
    while (received < kProducers * kPerProducer) {
        if (dic.WorkingCount() == 0) {
            std::this_thread::yield();
            continue;
        }
        dic.Swap();
        for (auto& [k, v] : dic) {
            ++seen[k];
            ++received;
        }
        dic.ClearWaitingData();
    }
    for (auto& t : producers) t.join();
    EXPECT_EQ(received, kProducers * kPerProducer);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), kProducers * kPerProducer);
}
