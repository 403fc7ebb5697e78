// Chat foundation: the event bus's send path and the small JSON reader and writer, with
// nlohmann-json on the same text in the same run as the reference.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>

#include "chat/foundation/codes/CsdkChatCode.h"
#include "chat/foundation/events/VCEventCenter.h"
#include "chat/foundation/json/VJsonText.h"

namespace {

using vorn::chat::CsdkChatCode;
using vorn::chat::Delegate;
using vorn::chat::VCEventCenter;
using vorn::chat::VJsonText;

struct Bus : VCEventCenter {};

struct Counter {
    int64_t n = 0;
    void On(CsdkChatCode code, const std::string& text) {
        n += static_cast<int64_t>(code) + static_cast<int64_t>(text.size());
    }
};

void BM_SendToFourHandlersTwoArgs(benchmark::State& state) {
    Bus bus;
    Counter counters[4];
    for (auto& c : counters)
        bus.AddHandle("VCE.RealtimeConnHandler.Bench", Delegate(&c, &Counter::On));
    const std::string text = "socket connected";
    for (auto _ : state) {
        bus.Send("VCE.RealtimeConnHandler.Bench", CsdkChatCode::CODE_SUCCEED, text);
    }
    benchmark::DoNotOptimize(counters[3].n);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SendToFourHandlersTwoArgs);

// A reply of the chat service's JSON paths, about 4 KB: an envelope with a list of users.
const std::string& Reply4K() {
    static const std::string text = [] {
        std::string users;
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

void BM_VJsonTextRead4K(benchmark::State& state) {
    const std::string& text = Reply4K();
    for (auto _ : state) {
        auto v = VJsonText::Deserialize(text);
        benchmark::DoNotOptimize(v);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_VJsonTextRead4K);

void BM_NlohmannRead4K(benchmark::State& state) {
    const std::string& text = Reply4K();
    for (auto _ : state) {
        auto v = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(v);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_NlohmannRead4K);

void BM_VJsonTextWrite4K(benchmark::State& state) {
    auto value = *VJsonText::Deserialize(Reply4K());
    size_t bytes = 0;
    for (auto _ : state) {
        auto text = VJsonText::Serialize(value);
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_VJsonTextWrite4K);

void BM_NlohmannWrite4K(benchmark::State& state) {
    auto value = nlohmann::json::parse(Reply4K());
    size_t bytes = 0;
    for (auto _ : state) {
        auto text = value.dump();
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_NlohmannWrite4K);

}  // namespace

BENCHMARK_MAIN();
