// Cost of the runtime core's per-frame work: one timer tick over many live tasks, and the
// main-thread hand-off of many actions.

#include <benchmark/benchmark.h>

#include <memory>
#include <thread>

#include "engine/core/Clock.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "runtime/threading/VSLoom.h"
#include "runtime/timer/VornDTimer.h"

using namespace vorn;

// 10,000 live time tasks, 1% due at every tick (delay 0, repeating, run inside the tick).
static void BM_TimerTick_10000Tasks_1PercentDue(benchmark::State& state) {
    auto clock = std::make_shared<engine::ManualClock>();
    runtime::VornDTimer timer(std::this_thread::get_id(), clock);
    int64_t runs = 0;
    for (int i = 0; i < 10000; ++i) {
        bool due = i % 100 == 0;
        timer.AddTimeTask([&runs] { ++runs; }, due ? 0.0f : 1e9f,
                          runtime::VornDTimeUnit::Millisecond, 0, true);
    }
    for (auto _ : state) {
        clock->AdvanceMs(16);
        timer.LifecycleUpdate();
    }
    benchmark::DoNotOptimize(runs);
    state.counters["due_per_tick"] =
        static_cast<double>(runs) / static_cast<double>(state.iterations());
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
