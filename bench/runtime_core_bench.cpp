// Cost of the runtime core's per-frame work: one timer tick over many live tasks, and the
// main-thread hand-off of many actions.

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <queue>
#include <thread>
#include <utility>
#include <vector>

#include "bench/BenchComparison.h"
#include "engine/core/Clock.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "runtime/threading/VSLoom.h"
#include "runtime/timer/VornDTimer.h"

using namespace vorn;

namespace {

using SteadyClock = std::chrono::steady_clock;

double Seconds(SteadyClock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// The reference: the same tasks in a min-heap ordered by due time, so a tick touches only
// the due ones.
class MinHeapTimer {
public:
    void Add(std::function<void()> action, int64_t delayMs, int64_t nowMs) {
        actions_.push_back(std::move(action));
        delays_.push_back(delayMs);
        heap_.emplace(nowMs + delayMs, actions_.size() - 1);
    }
    void Tick(int64_t nowMs) {
        due_.clear();
        while (!heap_.empty() && heap_.top().first <= nowMs) {
            due_.push_back(heap_.top().second);
            heap_.pop();
        }
        // Run after collecting, and due again from now: a 0 ms task runs once per tick.
        for (size_t task : due_) {
            actions_[task]();
            heap_.emplace(nowMs + delays_[task], task);
        }
    }

private:
    using Entry = std::pair<int64_t, size_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> heap_;
    std::vector<std::function<void()>> actions_;
    std::vector<int64_t> delays_;
    std::vector<size_t> due_;
};

}  // namespace

// 10,000 live time tasks, 1% due at every tick (delay 0, repeating, run inside the tick),
// against the min-heap reference over the same tasks.
static void BM_TimerTick_10000Tasks_1PercentDue(benchmark::State& state) {
    auto clock = std::make_shared<engine::ManualClock>();
    runtime::VornDTimer timer(std::this_thread::get_id(), clock);
    MinHeapTimer reference;
    int64_t runs = 0, referenceRuns = 0, nowMs = 0;
    for (int i = 0; i < 10000; ++i) {
        bool due = i % 100 == 0;
        timer.AddTimeTask([&runs] { ++runs; }, due ? 0.0f : 1e9f,
                          runtime::VornDTimeUnit::Millisecond, 0, true);
        reference.Add([&referenceRuns] { ++referenceRuns; }, due ? 0 : 1000000000, nowMs);
    }
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        clock->AdvanceMs(16);
        nowMs += 16;
        auto t0 = SteadyClock::now();
        timer.LifecycleUpdate();
        auto t1 = SteadyClock::now();
        reference.Tick(nowMs);
        auto t2 = SteadyClock::now();
        ours += Seconds(t1 - t0);
        theirs += Seconds(t2 - t1);
    }
    benchmark::DoNotOptimize(runs);
    benchmark::DoNotOptimize(referenceRuns);
    const double ticks = static_cast<double>(state.iterations());
    state.counters["due_per_tick"] = static_cast<double>(runs) / ticks;
    bench::Report(state, {.ours = ours / ticks * 1e6,
                          .reference = theirs / ticks * 1e6,
                          .unit = "us per tick",
                          .referenceName = "min-heap timer",
                          .kind = bench::TargetKind::AtMost,
                          .target = 4});
}
BENCHMARK(BM_TimerTick_10000Tasks_1PercentDue)->Unit(benchmark::kMicrosecond);

// 100,000 actions queued with VSLoom.QueueOnMainThread, then one frame that drains them.
static void BM_QueueOnMainThreadAndDrain_100000(benchmark::State& state) {
    auto clock = std::make_shared<engine::ManualClock>();
    engine::Engine e(clock);
    engine::Debug::SetStderrSink(false);
    runtime::VSLoom::Initialize();
    int64_t ran = 0;
    for (auto _ : state) {
        for (int i = 0; i < 100000; ++i) runtime::VSLoom::QueueOnMainThread([&ran] { ++ran; });
        clock->AdvanceMs(16);
        e.RunFrame();
    }
    if (ran != 100000 * static_cast<int64_t>(state.iterations()))
        state.SkipWithError("actions were lost");
    state.SetItemsProcessed(ran);
}
BENCHMARK(BM_QueueOnMainThreadAndDrain_100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
