#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Result.h"

namespace vorn::runtime {

// gzip streams (RFC 1952) for compressed bodies. Inflating is bounded: bytes that come from a
// peer never make the output grow past the caller's cap.
class Gzip {
public:
    // Error codes of Inflate.
    static constexpr int kNotGzip = 1;    // not a gzip stream, or damaged inside
    static constexpr int kTruncated = 2;  // the stream ends before its trailer
    static constexpr int kTooLarge = 3;   // the output would pass maxBytes

    // The inflated bytes of one gzip stream or of several members back to back. Bytes after
    // the last member that do not start another member fail as kNotGzip.
    static Result<std::vector<uint8_t>> Inflate(std::span<const uint8_t> data, size_t maxBytes);
    // One gzip member of the bytes (level 0 to 9, -1 for the library's default).
    static std::vector<uint8_t> Deflate(std::span<const uint8_t> data, int level = -1);
};

}  // namespace vorn::runtime
