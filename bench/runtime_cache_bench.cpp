// Bounded caches, object ids and digests, each beside a plain reference in the same run:
// a lock-free std::unordered_map + std::list LRU, and OpenSSL's own one-shot MD5.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <list>
#include <random>
#include <unordered_map>
#include <vector>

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

template <class Cache>
void RunMix(benchmark::State& state, Cache& cache, const Ops& ops) {
    size_t i = 0;
    int value = 0;
    for (auto _ : state) {
        const size_t at = i++ & 0xffff;
        const int key = ops.keys[at];
        if (ops.writes[at]) {
            cache.Set(key, key);
        } else {
            if constexpr (std::is_same_v<Cache, PlainLru>) {
                benchmark::DoNotOptimize(cache.TryGet(key, value));
            } else {
                benchmark::DoNotOptimize(cache.TryGet(key));
            }
        }
    }
    benchmark::DoNotOptimize(value);
    state.SetItemsProcessed(state.iterations());
}

template <class Cache>
void Fill(Cache& cache) {
    for (int k = 0; k < kCapacity; ++k) cache.Set(k, k);
}

void BM_VLRUCache_Mix(benchmark::State& state) {
    VLRUCache<int, int> cache(kCapacity);
    Fill(cache);
    RunMix(state, cache, Ops(1));
}
BENCHMARK(BM_VLRUCache_Mix);

void BM_PlainLru_Mix(benchmark::State& state) {
    PlainLru cache(kCapacity);
    Fill(cache);
    RunMix(state, cache, Ops(1));
}
BENCHMARK(BM_PlainLru_Mix);

// Eight threads on one shared cache.
void BM_VLRUCache_Mix_Shared(benchmark::State& state) {
    static VLRUCache<int, int>* shared = [] {
        auto* c = new VLRUCache<int, int>(kCapacity);
        Fill(*c);
        return c;
    }();
    RunMix(state, *shared, Ops(static_cast<unsigned>(state.thread_index()) + 1));
}
BENCHMARK(BM_VLRUCache_Mix_Shared)->Threads(8)->UseRealTime();

// The reference behind one plain mutex: what sharing one recency order costs by itself.
void BM_PlainLru_Mix_SharedBehindMutex(benchmark::State& state) {
    struct Locked {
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
    static Locked* shared = [] {
        auto* c = new Locked;
        vorn::MutexLock lock(c->mutex);
        Fill(c->lru);
        return c;
    }();
    size_t i = 0;
    int value = 0;
    const Ops ops(static_cast<unsigned>(state.thread_index()) + 1);
    for (auto _ : state) {
        const size_t at = i++ & 0xffff;
        if (ops.writes[at])
            shared->Set(ops.keys[at], 1);
        else
            benchmark::DoNotOptimize(shared->TryGet(ops.keys[at], value));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainLru_Mix_SharedBehindMutex)->Threads(8)->UseRealTime();

// The unlocked reference cannot be shared: each of the eight threads gets its own, which is
// the contention-free ceiling.
void BM_PlainLru_Mix_PerThread(benchmark::State& state) {
    PlainLru cache(kCapacity);
    Fill(cache);
    RunMix(state, cache, Ops(static_cast<unsigned>(state.thread_index()) + 1));
}
BENCHMARK(BM_PlainLru_Mix_PerThread)->Threads(8)->UseRealTime();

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

void BM_Crc32(benchmark::State& state) {
    const auto buffer = Buffer(static_cast<size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(vorn::runtime::Crc32::Compute(buffer));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Crc32)->Arg(64)->Arg(64 << 10);

// A custom polynomial takes the byte-at-a-time table path.
void BM_Crc32_CustomPolynomial(benchmark::State& state) {
    const auto buffer = Buffer(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(vorn::runtime::Crc32::Compute(0x82F63B78u, 0xFFFFFFFFu, buffer));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Crc32_CustomPolynomial)->Arg(64 << 10);

void BM_Md5_Helper(benchmark::State& state) {
    const auto buffer = Buffer(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            vorn::runtime::HashAlgorithmHelper<vorn::runtime::MD5>::ComputeHashByte(buffer));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Md5_Helper)->Arg(64)->Arg(64 << 10);

void BM_Md5_OpenSSL(benchmark::State& state) {
    const auto buffer = Buffer(static_cast<size_t>(state.range(0)));
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    for (auto _ : state) {
        EVP_Digest(buffer.data(), buffer.size(), digest, &size, EVP_md5(), nullptr);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Md5_OpenSSL)->Arg(64)->Arg(64 << 10);

}  // namespace

BENCHMARK_MAIN();
