#pragma once

// The receive buffer under arbitrary bytes: the stream is fed in chunks cut at points drawn
// from a seed, frames are cut after every chunk as the socket manager does, and the outcome
// must equal that of the same stream fed in one chunk. Used by the fuzz target and, over the
// committed corpus, by an ordinary test.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "chat/connection/frame/VImDataBuffer.h"

namespace vorn::chat::fuzz {

// Small caps so that a fuzzed length cannot ask for much memory.
inline constexpr VImDataBufferLimits kHarnessLimits{64 * 1024, 256 * 1024};
inline constexpr size_t kHarnessMaxChunk = 4096;

struct CutOutcome {
    bool isFrame = false;
    VImSocketData frame;
    int errorCode = 0;
    bool broken = false;

    bool operator==(const CutOutcome& o) const {
        return isFrame == o.isFrame && frame.Seq == o.frame.Seq && frame.Rep == o.frame.Rep &&
               frame.Version == o.frame.Version && frame.Data == o.frame.Data &&
               frame.DataLength == o.frame.DataLength && errorCode == o.errorCode &&
               broken == o.broken;
    }
};

inline uint64_t HarnessSeed(std::span<const uint8_t> bytes) {
    uint64_t h = 1469598103934665603ull;
    for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
    return h;
}

class HarnessRandom {
public:
    explicit HarnessRandom(uint64_t seed) : state_(seed) {}
    uint64_t Next() {
        uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }

private:
    uint64_t state_;
};

// Cuts every frame now buffered; false once the stream broke. A violated promise of the
// buffer goes into *fault.
inline bool CutAll(VImDataBuffer& buffer, std::vector<CutOutcome>& out, std::string* fault) {
    while (true) {
        VImSocketData frame;
        auto cut = buffer.GetData(frame);
        if (cut.ok() && !*cut) return true;
        CutOutcome o;
        if (cut.ok()) {
            o.isFrame = true;
            if (frame.DataLength < 0) *fault = "negative body length";
            if (frame.Data && frame.Data->empty()) *fault = "present but empty body";
            if (frame.Version != 2 && frame.DataLength > 0 &&
                (!frame.Data || frame.Data->size() != static_cast<size_t>(frame.DataLength)))
                *fault = "plain body of the wrong length";
            if (frame.Data && frame.Data->size() > kHarnessLimits.maxInflatedBytes)
                *fault = "body past the inflate cap";
            o.frame = std::move(frame);
        } else {
            o.errorCode = cut.code();
            o.broken = buffer.Broken();
            if (cut.code() != -195) *fault = "error code " + std::to_string(cut.code());
            if (frame.Data || frame.Rep != 0) *fault = "failed cut left data behind";
        }
        out.push_back(std::move(o));
        if (buffer.Broken()) {
            VImSocketData again;
            auto repeat = buffer.GetData(again);
            if (repeat.ok()) *fault = "broken stream cut again";
            return false;
        }
        if (out.size() > 1'000'000) {
            *fault = "cutting does not end";
            return false;
        }
    }
}

// Empty when every promise held, else what failed.
inline std::string RunReceiveBufferHarness(std::span<const uint8_t> stream, uint64_t seed) {
    std::string fault;
    std::vector<CutOutcome> whole;
    {
        VImDataBuffer buffer(VImDataBuffer::kDefaultMinLength, kHarnessLimits);
        buffer.AddBuffer(stream);
        CutAll(buffer, whole, &fault);
        if (!fault.empty()) return "one chunk: " + fault;
    }

    VImDataBuffer buffer(VImDataBuffer::kDefaultMinLength, kHarnessLimits);
    HarnessRandom random(seed);
    std::vector<CutOutcome> chunked;
    size_t at = 0;
    while (at < stream.size()) {
        // Mostly small chunks (splits inside headers and options words), sometimes large.
        const uint64_t r = random.Next();
        const size_t limit = (r & 7) == 0 ? kHarnessMaxChunk : 40;
        const size_t n = std::min<size_t>(1 + (r >> 8) % limit, stream.size() - at);
        buffer.AddBuffer(stream.subspan(at, n));
        at += n;
        const size_t bound =
            2 * (kHarnessLimits.maxFrameBytes + kHarnessMaxChunk) + VImDataBuffer::kKeptCapacity;
        if (buffer.Capacity() > bound) return "buffer grew past its caps";
        if (!CutAll(buffer, chunked, &fault)) break;
        if (!fault.empty()) return "chunked: " + fault;
    }
    if (!fault.empty()) return "chunked: " + fault;
    if (chunked != whole) return "chunking changed the frames cut";
    return {};
}

}  // namespace vorn::chat::fuzz
