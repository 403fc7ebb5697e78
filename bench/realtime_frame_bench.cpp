// The realtime receive buffer: cutting 1 KB frames against a memcpy of the same bytes, and
// one 1 MiB frame fed in 1 KiB chunks against the same frame in one chunk. Each benchmark
// times its reference in the same run and prints the ratio as a counter.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/BenchComparison.h"
#include "chat/connection/frame/VImDataBuffer.h"
#include "chat/connection/frame/VLockImMsgEncoding.h"

namespace {

using Clock = std::chrono::steady_clock;
using vorn::chat::VImDataBuffer;
using vorn::chat::VImMsgProto;
using vorn::chat::VImSocketData;
using vorn::chat::VLockImMsgEncoding;

// Measures how fast complete frames come out of a VImDataBuffer. Frames encodes a stream, the
// benchmarks pass it to AddBuffer whole or in chunks, and CutAll runs after each call to take out
// what is complete; a partial frame waits in the buffer for the next chunk. Clock stamps around
// our part and the reference part give two totals, from which Report gets its ratio. The library's
// own time covers both parts.
constexpr size_t kReceiveChunk = 65350;

std::vector<uint8_t> Frames(size_t count, size_t frameBytes) {
    std::vector<uint8_t> stream;
    // frameBytes includes the header, so it must be at least kHeaderSize: the subtraction is
    // unsigned and would wrap to a huge size.
    const std::vector<uint8_t> body(frameBytes - VLockImMsgEncoding::kHeaderSize, 0x5A);
    for (size_t i = 0; i < count; ++i) {
        auto frame = VLockImMsgEncoding::Encode(VImMsgProto(0, 1005, int32_t(i), "bench", body));
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    return stream;
}

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

size_t CutAll(VImDataBuffer& buffer) {
    size_t frames = 0;
    // Static, so all calls fill the same object; CutAll is therefore for one thread at a time.
    static VImSocketData frame;
    while (true) {
        auto r = buffer.GetData(frame);
        // An error and an empty result both end the drain, and the caller sees just the count so
        // far. ok() comes first because *r needs a value.
        if (!r.ok() || !*r) return frames;
        benchmark::DoNotOptimize(frame.Data->data());
        ++frames;
    }
}

void BM_Cut1KFramesVsMemcpy(benchmark::State& state) {
    const auto stream = Frames(1024, 1024);
    std::vector<uint8_t> copy(stream.size());
    double cutTime = 0, copyTime = 0;
    VImDataBuffer buffer;
    for (auto _ : state) {
        auto t0 = Clock::now();
        // Fed as the TCP client delivers the stream: chunks of its 65350-byte receive buffer.
        size_t frames = 0;
        // With 1024-byte frames the first chunk holds 63 whole frames and 838 bytes of the next,
        // so cutting also meets frames split across two chunks.
        for (size_t at = 0; at < stream.size(); at += kReceiveChunk) {
            buffer.AddBuffer(
                {stream.data() + at, std::min<size_t>(kReceiveChunk, stream.size() - at)});
            frames += CutAll(buffer);
        }
        benchmark::DoNotOptimize(frames);
        auto t1 = Clock::now();
        std::memcpy(copy.data(), stream.data(), stream.size());
        benchmark::ClobberMemory();
        auto t2 = Clock::now();
        cutTime += Seconds(t1 - t0);
        copyTime += Seconds(t2 - t1);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * stream.size()));
    // Speed of cutting as a share of memcpy's speed over the same bytes.
    const double bytes = double(state.iterations()) * double(stream.size());
    // The ratio equals copyTime / cutTime, so at 0.3 cutting may take up to about 3.3 times as
    // long as the copy.
    vorn::bench::Report(state, {.ours = vorn::bench::PerSecondMillions(bytes, cutTime),
                                .reference = vorn::bench::PerSecondMillions(bytes, copyTime),
                                .unit = "MB/s",
                                .referenceName = "memcpy",
                                .kind = vorn::bench::TargetKind::AtLeast,
                                .target = 0.3});
}

void BM_1MiBFrameIn1KiBChunksVsOneChunk(benchmark::State& state) {
    const auto stream = Frames(1, 1 << 20);
    double chunkedTime = 0, wholeTime = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        {
            // Both sides use a new buffer, created and destroyed between the stamps, so its growth
            // is part of the cost.
            VImDataBuffer buffer;
            size_t frames = 0;
            for (size_t at = 0; at < stream.size(); at += 1024) {
                buffer.AddBuffer({stream.data() + at, std::min<size_t>(1024, stream.size() - at)});
                // With a 1 MiB frame, only the last of the 1024 calls finds it whole; the others
                // add the cost of asking about an incomplete one.
                frames += CutAll(buffer);
            }
            benchmark::DoNotOptimize(frames);
        }
        auto t1 = Clock::now();
        {
            VImDataBuffer buffer;
            buffer.AddBuffer(stream);
            benchmark::DoNotOptimize(CutAll(buffer));
        }
        auto t2 = Clock::now();
        chunkedTime += Seconds(t1 - t0);
        wholeTime += Seconds(t2 - t1);
    }
    // Times two because the stream goes through a buffer twice per iteration.
    state.SetBytesProcessed(int64_t(state.iterations() * stream.size() * 2));
    // Cost of the chunked feed over the one-chunk feed.
    const double frames = double(state.iterations());
    // One frame per iteration: 0.5 s over 1,000 iterations is 500 us per frame.
    vorn::bench::Report(state, {.ours = chunkedTime / frames * 1e6,
                                .reference = wholeTime / frames * 1e6,
                                .unit = "us per frame",
                                .referenceName = "the frame in one chunk",
                                .kind = vorn::bench::TargetKind::AtMost,
                                .target = 2});
}

}  // namespace

BENCHMARK(BM_Cut1KFramesVsMemcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_1MiBFrameIn1KiBChunksVsOneChunk)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
