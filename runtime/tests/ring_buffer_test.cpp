/*
 * Exercises a bounded first-in, first-out queue that many threads may fill while one thread drains
 * it. The single-threaded tests settle capacity rounding, full and empty results, construction
 * from collections, enumeration and copying; the last test runs eight producers against the test
 * thread as the consumer. A full or empty buffer is reported through the return value, so the
 * caller decides whether to retry. Bad sizes, bad copy ranges and outdated enumerators throw
 * instead.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <list>
#include <string>
#include <thread>
#include <vector>

#include "runtime/collections/VLockLessRingBuffer.h"

using vorn::runtime::MathUtils;
using vorn::runtime::VLockLessRingBuffer;

// Exact powers of two stay as asked and other sizes go up to the next one, so 5 gives 8 and 9
// gives 16. The exception is 1, which becomes 2, the smallest size allowed.
TEST(RingBufferTest, CapacityRoundsUpToPowerOfTwo) {
    struct Case {
        int asked, slots;
    } cases[] = {{1, 2}, {2, 2}, {3, 4}, {5, 8}, {8, 8}, {9, 16}, {1000, 1024}};
    for (auto c : cases)
        EXPECT_EQ(VLockLessRingBuffer<int>(c.asked).Capacity(), c.slots) << c.asked;
    // The helper lets zero through unchanged; it is the constructor that rejects it.
    EXPECT_EQ(MathUtils::RoundUpToPowerOf2(0), 0);
    EXPECT_EQ(MathUtils::RoundUpToPowerOf2(1 << 30), 1 << 30);
    for (int bad : {0, -1}) {
        try {
            VLockLessRingBuffer<int> b(bad);
            FAIL() << bad;
        } catch (const std::out_of_range& e) {
            EXPECT_NE(std::string(e.what()).find("Capacity must be greater than zero."),
                      std::string::npos);
        }
    }
    // 1 << 30 is the largest power of two an int can hold, so one more has nothing to round up to.
    EXPECT_THROW(VLockLessRingBuffer<int>((1 << 30) + 1), std::out_of_range);
}

TEST(RingBufferTest, FillsFreesAndReusesSlots) {
    VLockLessRingBuffer<int> b(8);
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_FALSE(b.TryDequeue().has_value());
    EXPECT_FALSE(b.TryPeek().has_value());
    // All 8 slots can be filled; none is held back to tell full from empty.
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(b.TryEnqueue(i));
    EXPECT_FALSE(b.TryEnqueue(8));
    EXPECT_EQ(b.Count(), 8);
    EXPECT_FALSE(b.IsEmpty());
    // Peeking leaves the element in place, so the dequeue that follows returns the same 0.
    EXPECT_EQ(b.TryPeek(), 0);
    EXPECT_EQ(b.TryDequeue(), 0);
    // Removing 0 freed one slot for 8. The order is still by arrival, so the takes below give 1
    // through 8.
    EXPECT_TRUE(b.TryAdd(8));
    EXPECT_EQ(b.Count(), 8);
    for (int i = 1; i <= 8; ++i) EXPECT_EQ(b.TryTake(), i);
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_EQ(b.Count(), 0);
}

TEST(RingBufferTest, PositionsKeepCountingPastTheSlotCount) {
    VLockLessRingBuffer<std::string> b(8);
    // 1000 items through 8 slots go round the buffer 125 times, so a position must be mapped to a
    // slot rather than used as one.
    for (int i = 0; i < 1000; ++i) {
        ASSERT_TRUE(b.TryEnqueue(std::to_string(i)));
        ASSERT_EQ(b.TryDequeue(), std::to_string(i));
    }
    EXPECT_EQ(b.Count(), 0);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(b.TryEnqueue("x" + std::to_string(i)));
    EXPECT_EQ(b.Count(), 5);
    // ToArray copies in queue order and removes nothing; it is Clear that empties the buffer.
    EXPECT_EQ(b.ToArray(), (std::vector<std::string>{"x0", "x1", "x2", "x3", "x4"}));
    b.Clear();
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_TRUE(b.TryEnqueue("after clear"));
    EXPECT_EQ(b.TryDequeue(), "after clear");
}

TEST(RingBufferTest, BuiltFromCollections) {
    std::list<int> three{1, 2, 3};
    VLockLessRingBuffer<int> b(three);
    // Three elements round up to four slots, which leaves room for exactly one more.
    EXPECT_EQ(b.Capacity(), 4);
    EXPECT_EQ(b.Count(), 3);
    EXPECT_TRUE(b.TryEnqueue(4));
    EXPECT_FALSE(b.TryEnqueue(5));
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(b.TryDequeue(), i);

    // An empty collection gives a working buffer of the smallest size. Two slots is the
    // smallest that works: with one, a second enqueue would overwrite the first element.
    VLockLessRingBuffer<int> empty(std::vector<int>{});
    EXPECT_EQ(empty.Capacity(), 2);
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_TRUE(empty.TryEnqueue(7));
    EXPECT_TRUE(empty.TryEnqueue(8));
    EXPECT_FALSE(empty.TryEnqueue(9));
    EXPECT_EQ(empty.TryDequeue(), 7);
    EXPECT_EQ(empty.TryDequeue(), 8);
    EXPECT_FALSE(empty.TryDequeue().has_value());
    VLockLessRingBuffer<int> one(1);
    EXPECT_TRUE(one.TryEnqueue(1));
    EXPECT_TRUE(one.TryEnqueue(2));
    EXPECT_EQ(one.TryDequeue(), 1);
    EXPECT_EQ(one.TryDequeue(), 2);
}

TEST(RingBufferTest, EnumerationAndCopies) {
    VLockLessRingBuffer<int> b(8);
    for (int i = 0; i < 3; ++i) b.TryEnqueue(i * 10);
    std::vector<int> seen;
    for (int v : b) seen.push_back(v);
    EXPECT_EQ(seen, (std::vector<int>{0, 10, 20}));

    auto e = b.GetEnumerator();
    ASSERT_TRUE(e.MoveNext());
    EXPECT_EQ(e.Current(), 0);
    // Removing an element makes the open enumerator outdated, so its next step throws rather than
    // skipping or repeating an item.
    b.TryDequeue();
    try {
        e.MoveNext();
        FAIL();
    } catch (const std::logic_error& ex) {
        EXPECT_STREQ(ex.what(), "Collection was modified; enumeration operation may not execute.");
    }
    auto d = b.GetEnumerator();
    d.Dispose();
    // A disposed enumerator reports the end and does not throw.
    EXPECT_FALSE(d.MoveNext());

    b.TryEnqueue(30);  // holds 10, 20, 30
    std::vector<int> four(4, -1);
    try {
        // From index 2 a vector of 4 has two places left for three elements. The length is checked
        // before anything is written, so the target keeps its -1 values.
        b.CopyTo(four, 2);
        FAIL();
    } catch (const std::invalid_argument& ex) {
        EXPECT_NE(std::string(ex.what()).find("Destination array is not long enough"),
                  std::string::npos);
    }
    EXPECT_EQ(four, (std::vector<int>{-1, -1, -1, -1}));
    // An index outside the target is a different error from a target that is too short.
    EXPECT_THROW(b.CopyTo(four, 5), std::out_of_range);
    EXPECT_THROW(b.CopyTo(four, -1), std::out_of_range);
    std::vector<int> five(5, -1);
    b.CopyTo(five, 1);
    EXPECT_EQ(five, (std::vector<int>{-1, 10, 20, 30, -1}));
    EXPECT_THROW(b.SyncRoot(), std::logic_error);
    EXPECT_FALSE(b.IsSynchronized());
    EXPECT_TRUE(b.IsMultiProducer());
    EXPECT_FALSE(b.IsMultiConsumer());
}

// 8 producers x 100,000 items into a small buffer: every item arrives exactly once and each
// producer's items arrive in the order it sent them.
TEST(RingBufferTest, ManyProducersOneConsumerLoseNothing) {
    constexpr int kProducers = 8, kItems = 100000;
    // The buffer holds far fewer than the 800,000 items sent, so the producers depend on the
    // consumer to free slots.
    VLockLessRingBuffer<uint64_t> b(1024);
    std::atomic<bool> go{false};
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&, p] {
            while (!go) std::this_thread::yield();
            for (uint64_t i = 0; i < kItems; ++i) {
                // The producer number goes in the upper 32 bits and the item index in the lower
                // 32, so p = 3, i = 5 is 0x300000005 and one value identifies its sender and
                // position.
                uint64_t v = (static_cast<uint64_t>(p) << 32) | i;
                while (!b.TryEnqueue(v)) std::this_thread::yield();
            }
        });
    }
    std::vector<int64_t> next(kProducers, 0);
    int64_t received = 0, outOfOrder = 0;
    // Released only once all the threads exist, so that the producers overlap.
    go = true;
    while (received < int64_t{kProducers} * kItems) {
        auto v = b.TryDequeue();
        if (!v) {
            std::this_thread::yield();
            continue;
        }
        int p = static_cast<int>(*v >> 32);
        int64_t i = static_cast<int64_t>(*v & 0xffffffffu);
        ASSERT_LT(p, kProducers);
        if (i != next[p]) ++outOfOrder;
        // Continuing from the item just received means one gap is counted once, not again for each
        // later item.
        next[p] = i + 1;
        ++received;
    }
    // The loop ends after the last item has arrived, so no producer is still waiting for a free
    // slot and the joins finish.
    for (auto& t : producers) t.join();
    EXPECT_EQ(outOfOrder, 0);
    for (int p = 0; p < kProducers; ++p) EXPECT_EQ(next[p], kItems);
    EXPECT_FALSE(b.TryDequeue().has_value());
    EXPECT_TRUE(b.IsEmpty());
}
