// Readers of objects with many keys: the stored-value reader, the record mapper's reader and
// the XML reader's attributes. Each reads an object of 100,000 distinct keys and, as its
// reference, one of 1,000 keys in the same run; the ratio is the cost per key of the large
// object to that of the small one. A walk per key would make it about 100; reading in time
// linear in the keys leaves only the cost of a working set that no longer fits the caches.
#include <benchmark/benchmark.h>
#include <time.h>

#include <string>

#include "bench/BenchComparison.h"
#include "chat/foundation/entities/CsdkJsonMapper.h"
#include "runtime/common/VornXml.h"
#include "runtime/storage/StringifyHelper.h"

namespace {

// This thread's processor time in seconds: what a read costs, however busy the machine.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::string JsonObject(int keys) {
    std::string text = "{";
    for (int i = 0; i < keys; ++i)
        text += (i ? ",\"k" : "\"k") + std::to_string(keys - 1 - i) + "\":" + std::to_string(i);
    return text + "}";
}

std::string XmlElement(int keys) {
    std::string text = "<e";
    for (int i = 0; i < keys; ++i)
        text += " a" + std::to_string(keys - 1 - i) + "=\"" + std::to_string(i) + "\"";
    return text + "/>";
}

constexpr int kLarge = 100000;
constexpr int kSmall = 1000;

// Microseconds per 1,000 keys, large object against small, each read `read`.
template <class Read>
void CompareLargeToSmall(benchmark::State& state, const std::string& large,
                         const std::string& small, Read read) {
    double largeSeconds = 0, smallSeconds = 0;
    for (auto _ : state) {
        const double t0 = ThreadSeconds();
        read(large);
        const double t1 = ThreadSeconds();
        for (int i = 0; i < kLarge / kSmall; ++i) read(small);
        const double t2 = ThreadSeconds();
        largeSeconds += t1 - t0;
        smallSeconds += t2 - t1;
        state.SetIterationTime(t1 - t0);
    }
    const double thousands = kLarge / 1000.0 * static_cast<double>(state.iterations());
    vorn::bench::Report(state, {.ours = largeSeconds * 1e6 / thousands,
                                .reference = smallSeconds * 1e6 / thousands,
                                .unit = "us per 1,000 keys",
                                .referenceName = "the same reader on 1,000 keys"});
}

void BM_StoredValueReader_100000Keys(benchmark::State& state) {
    CompareLargeToSmall(state, JsonObject(kLarge), JsonObject(kSmall), [](const std::string& t) {
        benchmark::DoNotOptimize(vorn::runtime::StringifyHelper::Parse(t));
    });
}
BENCHMARK(BM_StoredValueReader_100000Keys)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RecordMapperReader_100000Keys(benchmark::State& state) {
    CompareLargeToSmall(state, JsonObject(kLarge), JsonObject(kSmall), [](const std::string& t) {
        benchmark::DoNotOptimize(vorn::chat::CsdkJsonMapper::Parse(t));
    });
}
BENCHMARK(BM_RecordMapperReader_100000Keys)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_XmlAttributes_100000Keys(benchmark::State& state) {
    CompareLargeToSmall(state, XmlElement(kLarge), XmlElement(kSmall), [](const std::string& t) {
        benchmark::DoNotOptimize(vorn::runtime::XmlNode::Parse(t));
    });
}
BENCHMARK(BM_XmlAttributes_100000Keys)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
