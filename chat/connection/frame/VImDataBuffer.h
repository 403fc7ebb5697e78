#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "chat/connection/frame/VImSocketData.h"
#include "engine/core/Result.h"

namespace vorn::chat {

// Caps on what one peer's frames may cost. The wire is unchanged; a frame past a cap closes
// the connection instead of growing the buffer without end.
struct VImDataBufferLimits {
    size_t maxFrameBytes = 16 * 1024 * 1024;     // a header announcing more is refused
    size_t maxInflatedBytes = 64 * 1024 * 1024;  // a gzip body inflating past this is refused
};

// The receive accumulator of the realtime connection: appends the stream's chunks and cuts
// whole frames out of it (26-byte big-endian header: total length, header length, version,
// op, sequence number, product id; version 2 adds an options word at offset 26 whose bit 0
// marks a gzip body). Once a frame's header is in, the buffer makes room for the whole frame
// (and one more chunk like the last) at once; otherwise it grows geometrically. It cuts by
// advancing a read position, so each byte is copied a bounded number of times however the
// stream is chunked.
//
// Not thread-safe: its owner holds a lock around every call.
class VImDataBuffer {
public:
    static constexpr int kRawHeaderSize = 26;
    static constexpr int kOptionsHeaderSize = 30;
    static constexpr int kDefaultMinLength = 1024;
    // Capacity kept between frames; a buffer grown past it for a large frame shrinks back.
    static constexpr size_t kKeptCapacity = 128 * 1024;

    // A minimum length that is not positive means 1024.
    explicit VImDataBuffer(int minBuffLen = kDefaultMinLength);
    VImDataBuffer(int minBuffLen, VImDataBufferLimits limits);

    // Appends the first dataLen bytes (nothing for a negative length). Bytes after the stream
    // broke are dropped: nothing can be cut from it any more.
    void AddBuffer(const uint8_t* data, int dataLen);
    void AddBuffer(std::span<const uint8_t> data);

    // Cuts the next whole frame: true with the frame in data, false (data cleared) while no
    // whole frame is buffered. An error (code -195) is either a frame that was cut but whose
    // gzip body does not inflate (dropped; the next call goes on with the next frame) or a
    // stream that cannot be cut any more (Broken(): a malformed header or a frame past a
    // cap; every later call answers the same error until Clean).
    Result<bool> GetData(VImSocketData& data);

    // Forgets every buffered byte and the broken state; back to the minimum length.
    void Clean();

    int CurBuffPosition() const { return static_cast<int>(write_ - read_); }
    size_t Capacity() const { return capacity_; }
    bool Broken() const { return broken_; }

    // Limits of buffers made without explicit ones; settings of the process.
    static VImDataBufferLimits DefaultLimits();
    static void SetDefaultLimits(VImDataBufferLimits limits);

private:
    struct Header {
        int32_t total = 0;
        int16_t headLength = 0;
        int16_t version = 0;
        int32_t rep = 0;
        int32_t seq = 0;
        int32_t options = 0;
    };

    const uint8_t* Begin() const { return buf_.get() + read_; }
    // Parses the header of the current frame once enough bytes are buffered; an error when
    // the header cannot delimit a frame.
    Result<bool> UpdateDataLength();
    // GetData without clearing the record when no frame is cut.
    Result<bool> Cut(VImSocketData& data);
    Error Break(std::string message);
    void Reserve(size_t needed);
    void ReserveFrame();
    void Reallocate(size_t capacity);
    void AfterCut();

    size_t minLength_;
    VImDataBufferLimits limits_;
    std::unique_ptr<uint8_t[]> buf_;
    size_t capacity_ = 0;
    size_t read_ = 0;   // start of the current frame
    size_t write_ = 0;  // end of the buffered bytes
    size_t lastChunk_ = 0;
    bool hasHeader_ = false;
    Header header_;
    bool broken_ = false;
    Error brokenError_;

    static std::atomic<size_t> s_maxFrameBytes;
    static std::atomic<size_t> s_maxInflatedBytes;
};

}  // namespace vorn::chat
