// Bounded caches, object ids and digests, each beside a plain reference in the same run:
// an unlocked std::unordered_map + std::list LRU (behind one mutex when shared), zlib's CRC-32
// and OpenSSL's own one-shot MD5.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <time.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <list>
#include <random>
#include <thread>
#include <unordered_map>
#include <vector>

#include "bench/BenchComparison.h"
#include "engine/core/ThreadSafety.h"
#include "runtime/cache/VLRUCache.h"
#include "runtime/digest/Crc32.h"
#include "runtime/digest/HashAlgorithmHelper.h"
#include "runtime/digest/MD5.h"
#include "runtime/ids/ObjectId.h"
#include "runtime/ids/ObjectIdGenerator.h"

namespace {

using vorn::runtime::VLRUCache;

constexpr int kCapacity = 1500;  // the chat user caches' size
constexpr int kKeySpace = 2000;  // a quarter of the reads miss or evict

// The reference: the same recency rules with no lock and no fault guard.
class PlainLru {
public:
    explicit PlainLru(size_t capacity) : capacity_(capacity) {}
    void Set(int key, int value) {
        if (auto it = map_.find(key); it != map_.end()) {
            it->second.first = value;
            order_.splice(order_.begin(), order_, it->second.second);
            return;
        }
        order_.push_front(key);
        map_.emplace(key, std::make_pair(value, order_.begin()));
        if (map_.size() > capacity_) {
            map_.erase(order_.back());
            order_.pop_back();
        }
    }
    bool TryGet(int key, int& value) {
        auto it = map_.find(key);
        if (it == map_.end()) return false;
        order_.splice(order_.begin(), order_, it->second.second);
        value = it->second.first;
        return true;
    }

private:
    size_t capacity_;
    std::unordered_map<int, std::pair<int, std::list<int>::iterator>> map_;
    std::list<int> order_;
};

// 80 % reads, 20 % writes over a skewed key space, fixed per thread.
struct Ops {
    std::vector<int> keys;
    std::vector<bool> writes;
    explicit Ops(unsigned seed) {
        std::mt19937 rng(seed);
        std::geometric_distribution<int> skew(0.002);
        std::uniform_int_distribution<int> op(0, 99);
        for (int i = 0; i < 1 << 16; ++i) {
            keys.push_back(skew(rng) % kKeySpace);
            writes.push_back(op(rng) < 20);
        }
    }
};

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// This thread's processor time in seconds: a one-thread comparison that a busy machine's
// other work does not distort (wall time counts the moments the thread was not running).
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// One pass of the mix: 2^16 operations from the given position of the list.
template <class Cache>
void RunMixPass(Cache& cache, const Ops& ops) {
    int value = 0;
    for (size_t at = 0; at < ops.keys.size(); ++at) {
        const int key = ops.keys[at];
        if (ops.writes[at]) {
            cache.Set(key, key);
        } else if constexpr (requires { cache.TryGet(key, value); }) {
            benchmark::DoNotOptimize(cache.TryGet(key, value));
        } else {
            benchmark::DoNotOptimize(cache.TryGet(key));
        }
    }
    benchmark::DoNotOptimize(value);
}

template <class Cache>
void Fill(Cache& cache) {
    for (int k = 0; k < kCapacity; ++k) cache.Set(k, k);
}

// The reference behind one plain mutex: what sharing one recency order costs by itself.
struct LockedLru {
    vorn::Mutex mutex;
    PlainLru lru GUARDED_BY(mutex){kCapacity};
    void Set(int k, int v) {
        vorn::MutexLock lock(mutex);
        lru.Set(k, v);
    }
    bool TryGet(int k, int& v) {
        vorn::MutexLock lock(mutex);
        return lru.TryGet(k, v);
    }
};

// Seconds for eight threads to run one pass each on the same cache.
template <class Cache>
double EightThreadPass(Cache& cache, const std::vector<Ops>& ops) {
    std::vector<std::thread> threads;
    auto t0 = Clock::now();
    for (const auto& own : ops) threads.emplace_back([&cache, &own] { RunMixPass(cache, own); });
    for (auto& t : threads) t.join();
    return Seconds(Clock::now() - t0);
}

constexpr double kPassOps = 1 << 16;

void BM_VLRUCacheVsPlainLru_Mix(benchmark::State& state) {
    VLRUCache<int, int> cache(kCapacity);
    PlainLru reference(kCapacity);
    Fill(cache);
    Fill(reference);
    const Ops ops(1);
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        const double t0 = ThreadSeconds();
        RunMixPass(cache, ops);
        const double t1 = ThreadSeconds();
        RunMixPass(reference, ops);
        const double t2 = ThreadSeconds();
        ours += t1 - t0;
        theirs += t2 - t1;
        state.SetIterationTime(t1 - t0);
    }
    const double done = kPassOps * double(state.iterations());
    state.SetItemsProcessed(static_cast<int64_t>(done));
    vorn::bench::Report(state, {.ours = vorn::bench::PerSecondMillions(done, ours),
                                .reference = vorn::bench::PerSecondMillions(done, theirs),
                                .unit = "M ops/s",
                                .referenceName = "unlocked map + list LRU",
                                .kind = vorn::bench::TargetKind::AtLeast,
                                .target = 0.5});
}
BENCHMARK(BM_VLRUCacheVsPlainLru_Mix)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Eight threads on one shared cache, against the reference behind one mutex.
void BM_VLRUCacheVsLockedLru_Mix_8Threads(benchmark::State& state) {
    VLRUCache<int, int> cache(kCapacity);
    LockedLru reference;
    Fill(cache);
    {
        vorn::MutexLock lock(reference.mutex);
        Fill(reference.lru);
    }
    std::vector<Ops> ops;
    for (unsigned t = 1; t <= 8; ++t) ops.emplace_back(t);
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        const double o = EightThreadPass(cache, ops);
        theirs += EightThreadPass(reference, ops);
        ours += o;
        state.SetIterationTime(o);
    }
    const double done = 8 * kPassOps * double(state.iterations());
    state.SetItemsProcessed(static_cast<int64_t>(done));
    vorn::bench::Report(state, {.ours = vorn::bench::PerSecondMillions(done, ours),
                                .reference = vorn::bench::PerSecondMillions(done, theirs),
                                .unit = "M ops/s",
                                .referenceName = "map + list LRU behind one mutex",
                                .kind = vorn::bench::TargetKind::AtLeast,
                                .target = 0.85});
}
BENCHMARK(BM_VLRUCacheVsLockedLru_Mix_8Threads)->UseManualTime()->Unit(benchmark::kMillisecond);

// The unlocked reference cannot be shared: each of the eight threads gets its own, which is
// the contention-free ceiling.
void BM_PlainLru_Mix_PerThread(benchmark::State& state) {
    PlainLru cache(kCapacity);
    Fill(cache);
    const Ops ops(static_cast<unsigned>(state.thread_index()) + 1);
    for (auto _ : state) RunMixPass(cache, ops);
    state.SetItemsProcessed(static_cast<int64_t>(kPassOps * double(state.iterations())));
}
BENCHMARK(BM_PlainLru_Mix_PerThread)->Threads(8)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_ObjectId_New(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(vorn::runtime::ObjectId::NewObjectId());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ObjectId_New);

void BM_ObjectId_GenerateBytes(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(vorn::runtime::ObjectIdGenerator::Generate());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ObjectId_GenerateBytes);

std::vector<uint8_t> Buffer(size_t size) {
    std::vector<uint8_t> b(size);
    std::mt19937 rng(7);
    for (auto& x : b) x = static_cast<uint8_t>(rng());
    return b;
}

// Runs ours and the reference over the same buffer in turn, a batch of each per iteration.
template <class Ours, class Reference>
void CompareDigest(benchmark::State& state, Ours ours, Reference reference, const char* name) {
    const auto buffer = Buffer(static_cast<size_t>(state.range(0)));
    const int batch = std::max(1, (1 << 20) / static_cast<int>(buffer.size()));
    double oursTime = 0, theirsTime = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int i = 0; i < batch; ++i) benchmark::DoNotOptimize(ours(buffer));
        auto t1 = Clock::now();
        for (int i = 0; i < batch; ++i) benchmark::DoNotOptimize(reference(buffer));
        auto t2 = Clock::now();
        oursTime += Seconds(t1 - t0);
        theirsTime += Seconds(t2 - t1);
        state.SetIterationTime(Seconds(t1 - t0));
    }
    const double bytes = double(state.iterations()) * batch * double(buffer.size());
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    vorn::bench::Report(state, {.ours = vorn::bench::PerSecondMillions(bytes, oursTime),
                                .reference = vorn::bench::PerSecondMillions(bytes, theirsTime),
                                .unit = "MB/s",
                                .referenceName = name});
}

void BM_Crc32VsZlib(benchmark::State& state) {
    CompareDigest(
        state, [](const std::vector<uint8_t>& b) { return vorn::runtime::Crc32::Compute(b); },
        [](const std::vector<uint8_t>& b) {
            return crc32(0L, b.data(), static_cast<uInt>(b.size()));
        },
        "zlib crc32");
}
BENCHMARK(BM_Crc32VsZlib)->Arg(64)->Arg(64 << 10)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A custom polynomial takes the byte-at-a-time table path.
void BM_Crc32_CustomPolynomial(benchmark::State& state) {
    const auto buffer = Buffer(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(vorn::runtime::Crc32::Compute(0x82F63B78u, 0xFFFFFFFFu, buffer));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Crc32_CustomPolynomial)->Arg(64 << 10);

void BM_Md5VsOpenSSL(benchmark::State& state) {
    CompareDigest(
        state,
        [](const std::vector<uint8_t>& b) {
            return vorn::runtime::HashAlgorithmHelper<vorn::runtime::MD5>::ComputeHashByte(b);
        },
        [](const std::vector<uint8_t>& b) {
            std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
            unsigned int size = 0;
            EVP_Digest(b.data(), b.size(), digest.data(), &size, EVP_md5(), nullptr);
            return digest;
        },
        "OpenSSL EVP MD5");
}
BENCHMARK(BM_Md5VsOpenSSL)->Arg(64)->Arg(64 << 10)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
