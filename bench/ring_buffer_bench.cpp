// The lock-free ring buffer against a mutex-guarded std::deque, both fed by 8 producer
// threads and drained by one consumer, in the same run.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <optional>
#include <thread>
#include <vector>

#include "engine/core/ThreadSafety.h"
#include "runtime/collections/VLockLessRingBuffer.h"

namespace {

constexpr int kProducers = 8;
constexpr int kItemsPerProducer = 50000;
constexpr int kCapacity = 4096;

class MutexDeque {
public:
    bool TryEnqueue(uint64_t v) {
        vorn::MutexLock lock(mutex_);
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
        producers.emplace_back([&, p] {
            while (!go.load(std::memory_order_acquire)) std::this_thread::yield();
            for (uint64_t i = 0; i < kItemsPerProducer; ++i)
                while (!q.TryEnqueue((static_cast<uint64_t>(p) << 32) | i))
                    std::this_thread::yield();
        });
    }
    go.store(true, std::memory_order_release);
    uint64_t sum = 0;
    for (int64_t got = 0; got < int64_t{kProducers} * kItemsPerProducer;) {
        if (auto v = q.TryDequeue()) {
            sum += *v;
            ++got;
        }
    }
    for (auto& t : producers) t.join();
    benchmark::DoNotOptimize(sum);
}

void BM_LockLessRingBuffer(benchmark::State& state) {
    vorn::runtime::VLockLessRingBuffer<uint64_t> q(kCapacity);
    for (auto _ : state) RunOnce(q);
    state.SetItemsProcessed(state.iterations() * kProducers * kItemsPerProducer);
}

void BM_MutexDeque(benchmark::State& state) {
    MutexDeque q;
    for (auto _ : state) RunOnce(q);
    state.SetItemsProcessed(state.iterations() * kProducers * kItemsPerProducer);
}

}  // namespace

BENCHMARK(BM_LockLessRingBuffer)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MutexDeque)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
