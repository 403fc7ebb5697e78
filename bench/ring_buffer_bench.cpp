// The lock-free ring buffer against a mutex-guarded std::deque, both fed by 8 producer
// threads and drained by one consumer, in the same run.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <thread>
#include <vector>

#include "bench/BenchComparison.h"
#include "engine/core/ThreadSafety.h"
#include "runtime/collections/VLockLessRingBuffer.h"

namespace {

constexpr int kProducers = 8;
// Eight producers times 50,000 items make 400,000 items per run, the exact count at which the
// consumer in RunOnce stops.
constexpr int kItemsPerProducer = 50000;
constexpr int kCapacity = 4096;

class MutexDeque {
public:
    bool TryEnqueue(uint64_t v) {
        vorn::MutexLock lock(mutex_);
        // The deque is refused at the same 4,096 items that the ring is built with, so producers
        // meet back-pressure on both sides instead of one queue growing freely.
        if (items_.size() >= kCapacity) return false;
        items_.push_back(v);
        return true;
    }
    std::optional<uint64_t> TryDequeue() {
        vorn::MutexLock lock(mutex_);
        if (items_.empty()) return std::nullopt;
        uint64_t v = items_.front();
        items_.pop_front();
        return v;
    }

private:
    vorn::Mutex mutex_;
    std::deque<uint64_t> items_ GUARDED_BY(mutex_);
};

template <class Queue>
void RunOnce(Queue& q) {
    std::atomic<bool> go{false};
    std::vector<std::thread> producers;
    producers.reserve(kProducers);
    for (int p = 0; p < kProducers; ++p) {
        // The start flag and the queue are captured by reference, which holds because RunOnce
        // joins every producer before it returns; p is copied because the loop changes it.
        producers.emplace_back([&, p] {
            while (!go.load(std::memory_order_acquire)) std::this_thread::yield();
            // The producer number fills the upper 32 bits, so no two items are equal: p = 3 and i
            // = 5 give 12884901893. A full queue makes the producer yield and try the same item
            // again.
            for (uint64_t i = 0; i < kItemsPerProducer; ++i)
                while (!q.TryEnqueue((static_cast<uint64_t>(p) << 32) | i))
                    std::this_thread::yield();
        });
    }
    go.store(true, std::memory_order_release);
    uint64_t sum = 0;
    // Counting up to the full total leaves the queue empty, so the next iteration can reuse it. An
    // empty read just tries again.
    for (int64_t got = 0; got < int64_t{kProducers} * kItemsPerProducer;) {
        if (auto v = q.TryDequeue()) {
            sum += *v;
            ++got;
        }
    }
    for (auto& t : producers) t.join();
    benchmark::DoNotOptimize(sum);
}

// Both queues in every iteration, so the ratio compares them under the same machine load.
void BM_LockLessRingBufferVsMutexDeque(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    vorn::runtime::VLockLessRingBuffer<uint64_t> ring(kCapacity);
    MutexDeque deque;
    double ours = 0, reference = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        RunOnce(ring);
        auto t1 = Clock::now();
        RunOnce(deque);
        auto t2 = Clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        reference += std::chrono::duration<double>(t2 - t1).count();
        // The reported iteration time covers the ring's run alone, with thread start and join
        // included.
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    const double items = double(state.iterations()) * kProducers * kItemsPerProducer;
    state.SetItemsProcessed(static_cast<int64_t>(items));
    vorn::bench::Report(state, {.ours = vorn::bench::PerSecondMillions(items, ours),
                                .reference = vorn::bench::PerSecondMillions(items, reference),
                                .unit = "M items/s",
                                .referenceName = "std::deque behind a mutex"});
}

}  // namespace

BENCHMARK(BM_LockLessRingBufferVsMutexDeque)->Unit(benchmark::kMillisecond)->UseManualTime();

BENCHMARK_MAIN();
