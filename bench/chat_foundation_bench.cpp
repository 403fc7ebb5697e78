// Chat foundation: the event bus's send path and the small JSON reader and writer, with
// nlohmann-json on the same text in the same run as the reference.
#include <benchmark/benchmark.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>

#include "bench/BenchComparison.h"
#include "chat/foundation/codes/CsdkChatCode.h"
#include "chat/foundation/events/VCEventCenter.h"
#include "chat/foundation/json/VJsonText.h"

namespace {

using vorn::chat::CsdkChatCode;
using vorn::chat::Delegate;
using vorn::chat::VCEventCenter;
using vorn::chat::VJsonText;

// Times one event sent to four handlers, then JSON reading and writing against a reference
// library. The JSON benchmarks each pass two callables to CompareOnText, which runs them back to
// back in an iteration and adds up their seconds separately; the totals become speeds and go out
// through Report. Reply4K supplies the same text to both sides, and setup such as filling the bus
// or parsing the values to write happens before the timed loop.
struct Bus : VCEventCenter {};

struct Counter {
    int64_t n = 0;
    void On(CsdkChatCode code, const std::string& text) {
        // Adding both arguments makes the handler read what the bus passes it; with the 16
        // characters of "socket connected", a send adds the code's value plus 16.
        n += static_cast<int64_t>(code) + static_cast<int64_t>(text.size());
    }
};

void BM_SendToFourHandlersTwoArgs(benchmark::State& state) {
    Bus bus;
    Counter counters[4];
    // By reference, because the delegate is given the counter's address and a copy would be gone
    // after its turn of the loop.
    for (auto& c : counters)
        bus.AddHandle("VCE.RealtimeConnHandler.Bench", Delegate(&c, &Counter::On));
    const std::string text = "socket connected";
    for (auto _ : state) {
        bus.Send("VCE.RealtimeConnHandler.Bench", CsdkChatCode::CODE_SUCCEED, text);
    }
    benchmark::DoNotOptimize(counters[3].n);
    // An item is one Send, so the handler calls per second are four times the printed rate.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SendToFourHandlersTwoArgs);

// A reply of the chat service's JSON paths, about 4 KB: an envelope with a list of users.
const std::string& Reply4K() {
    static const std::string text = [] {
        std::string users;
        // Stops at the first record that brings the list to 3800 bytes, which leaves room for the
        // envelope. Escaped quotes, UTF-8 names, fractions and nulls take the parsers beyond their
        // plainest paths.
        for (int i = 0; users.size() < 3800; ++i) {
            if (i) users += ",";
            users += "{\"uid\":\"64f1c0a2b3d4e5f60718293" + std::to_string(i % 10) +
                     "\",\"roleId\":\"" + std::to_string(100200300 + i) + "\",\"roleName\":\"玩家" +
                     std::to_string(i) +
                     " \\\"Ace\\\"\",\"serverId\":" + std::to_string(1001 + i % 3) +
                     ",\"online\":" + (i % 2 ? "true" : "false") +
                     ",\"level\":" + std::to_string(30 + i) +
                     ".5,\"lastSeen\":" + std::to_string(1714380000123LL + i) +
                     ",\"tags\":[\"pvp\",\"guild\",null]}";
        }
        return "{\"code\":2000,\"msg\":\"success\",\"data\":{\"total\":42,\"list\":[" + users +
               "]},\"meta\":{\"traceId\":\"9f8e7d6c5b4a\",\"version\":\"2.3.1\"}}";
    }();
    return text;
}

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Ours, then the reference, on the same text in every iteration.
template <class Ours, class Reference>
void CompareOnText(benchmark::State& state, size_t bytesPerRun, Ours ours, Reference reference) {
    double oursTime = 0, theirsTime = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        ours();
        auto t1 = Clock::now();
        reference();
        auto t2 = Clock::now();
        oursTime += Seconds(t1 - t0);
        theirsTime += Seconds(t2 - t1);
        // With UseManualTime this is the iteration's time, so the library's own time and bytes per
        // second describe our side; the reference shows up only in the counters.
        state.SetIterationTime(Seconds(t1 - t0));
    }
    const double bytes = double(state.iterations()) * double(bytesPerRun);
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    // 4,000 bytes over 1,000 runs in 0.01 s give 400 MB/s. Both speeds share the byte count, so
    // the ratio comes down to theirsTime / oursTime.
    vorn::bench::Report(state, {.ours = vorn::bench::PerSecondMillions(bytes, oursTime),
                                .reference = vorn::bench::PerSecondMillions(bytes, theirsTime),
                                .unit = "MB/s",
                                .referenceName = "nlohmann-json"});
}

void BM_VJsonTextRead4KVsNlohmann(benchmark::State& state) {
    const std::string& text = Reply4K();
    CompareOnText(
        state, text.size(),
        [&] {
            // The value dies inside the callable, so freeing the tree is part of the measured time
            // on both sides.
            auto v = VJsonText::Deserialize(text);
            benchmark::DoNotOptimize(v);
        },
        [&] {
            auto v = nlohmann::json::parse(text);
            benchmark::DoNotOptimize(v);
        });
}
BENCHMARK(BM_VJsonTextRead4KVsNlohmann)->UseManualTime();

void BM_VJsonTextWrite4KVsNlohmann(benchmark::State& state) {
    const auto ours = *VJsonText::Deserialize(Reply4K());
    const auto reference = nlohmann::json::parse(Reply4K());
    CompareOnText(
        state, VJsonText::Serialize(ours).size(),
        [&] {
            auto text = VJsonText::Serialize(ours);
            benchmark::DoNotOptimize(text);
        },
        [&] {
            auto text = reference.dump();
            benchmark::DoNotOptimize(text);
        });
}
BENCHMARK(BM_VJsonTextWrite4KVsNlohmann)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
