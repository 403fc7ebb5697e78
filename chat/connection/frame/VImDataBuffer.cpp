#include "chat/connection/frame/VImDataBuffer.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "chat/foundation/codes/CsdkChatCode.h"
#include "runtime/encoding/Gzip.h"

namespace vorn::chat {
namespace {

constexpr int kReceiveError = static_cast<int>(CsdkChatCode::CODE_REALTIME_RECEIVE_ERROR);
constexpr int32_t kGzipOption = 1;

std::string Num(long long v) {
    return std::to_string(v);
}

// Big-endian fields of the header, read in place.
int32_t ReadInt(const uint8_t* p) {
    return static_cast<int32_t>((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) |
                                (uint32_t(p[2]) << 8) | uint32_t(p[3]));
}

int16_t ReadShort(const uint8_t* p) {
    return static_cast<int16_t>((uint16_t(p[0]) << 8) | uint16_t(p[1]));
}

}  // namespace

std::atomic<size_t> VImDataBuffer::s_maxFrameBytes{VImDataBufferLimits{}.maxFrameBytes};
std::atomic<size_t> VImDataBuffer::s_maxInflatedBytes{VImDataBufferLimits{}.maxInflatedBytes};

VImDataBufferLimits VImDataBuffer::DefaultLimits() {
    return {s_maxFrameBytes.load(std::memory_order_relaxed),
            s_maxInflatedBytes.load(std::memory_order_relaxed)};
}

void VImDataBuffer::SetDefaultLimits(VImDataBufferLimits limits) {
    s_maxFrameBytes.store(limits.maxFrameBytes, std::memory_order_relaxed);
    s_maxInflatedBytes.store(limits.maxInflatedBytes, std::memory_order_relaxed);
}

VImDataBuffer::VImDataBuffer(int minBuffLen) : VImDataBuffer(minBuffLen, DefaultLimits()) {}

VImDataBuffer::VImDataBuffer(int minBuffLen, VImDataBufferLimits limits)
    : minLength_(minBuffLen > 0 ? static_cast<size_t>(minBuffLen) : kDefaultMinLength),
      limits_(limits) {
    Reallocate(minLength_);
}

void VImDataBuffer::AddBuffer(const uint8_t* data, int dataLen) {
    if (!data || dataLen <= 0) return;
    AddBuffer(std::span<const uint8_t>(data, static_cast<size_t>(dataLen)));
}

void VImDataBuffer::AddBuffer(std::span<const uint8_t> data) {
    if (data.empty() || broken_) return;
    Reserve(data.size());
    std::memcpy(buf_.get() + write_, data.data(), data.size());
    write_ += data.size();
    lastChunk_ = data.size();
}

void VImDataBuffer::Reserve(size_t needed) {
    if (capacity_ - write_ >= needed) return;
    const size_t buffered = write_ - read_;
    if (capacity_ - buffered >= needed && buffered <= capacity_ / 2) {
        // Enough room once the cut frames are dropped from the front.
        std::memmove(buf_.get(), buf_.get() + read_, buffered);
        read_ = 0;
        write_ = buffered;
        return;
    }
    Reallocate(std::max(capacity_ * 2, buffered + needed));
}

// A large frame fed in small chunks would otherwise be copied again at every doubling of the
// buffer; the header is checked against the frame cap first, so this room is capped too. The
// chunk's worth beyond the frame takes the chunk that ends it and starts the next.
void VImDataBuffer::ReserveFrame() {
    const size_t frame = static_cast<size_t>(header_.total);
    const size_t buffered = write_ - read_;
    if (frame > buffered) Reserve(frame - buffered + lastChunk_);
}

void VImDataBuffer::Reallocate(size_t capacity) {
    const size_t buffered = write_ - read_;
    std::unique_ptr<uint8_t[]> next(new uint8_t[capacity]);
    if (buffered > 0) std::memcpy(next.get(), buf_.get() + read_, buffered);
    buf_ = std::move(next);
    capacity_ = capacity;
    read_ = 0;
    write_ = buffered;
}

Error VImDataBuffer::Break(std::string message) {
    broken_ = true;
    brokenError_ = Error{kReceiveError, std::move(message)};
    return brokenError_;
}

Result<bool> VImDataBuffer::UpdateDataLength() {
    const size_t buffered = write_ - read_;
    if (buffered < static_cast<size_t>(kRawHeaderSize)) return false;
    const uint8_t* p = Begin();
    const int16_t version = ReadShort(p + 6);
    if (version == 2 && buffered < static_cast<size_t>(kOptionsHeaderSize)) return false;

    Header h;
    h.total = ReadInt(p);
    h.headLength = ReadShort(p + 4);
    h.version = version;
    h.rep = ReadInt(p + 8);
    h.seq = ReadInt(p + 12);
    if (version == 2) h.options = ReadInt(p + 26);

    // A header that cannot delimit its frame leaves the stream impossible to cut: whatever
    // follows would be read out of step.
    const int minimum = version == 2 ? kOptionsHeaderSize : kRawHeaderSize;
    if (h.total < minimum || h.headLength < minimum || h.headLength > h.total) {
        return Break("frame header not cuttable: total length " + Num(h.total) +
                     ", header length " + Num(h.headLength) + ", version " + Num(h.version));
    }
    if (static_cast<size_t>(h.total) > limits_.maxFrameBytes) {
        return Break("frame of " + Num(h.total) + " bytes past the limit of " +
                     Num(static_cast<long long>(limits_.maxFrameBytes)));
    }
    header_ = h;
    hasHeader_ = true;
    return true;
}

Result<bool> VImDataBuffer::GetData(VImSocketData& data) {
    auto cut = Cut(data);
    if (!cut.ok() || !*cut) data.Clear();
    return cut;
}

Result<bool> VImDataBuffer::Cut(VImSocketData& data) {
    if (broken_) return brokenError_;
    if (!hasHeader_) {
        auto parsed = UpdateDataLength();
        if (!parsed.ok()) return parsed.error();
        if (!*parsed) return false;
        ReserveFrame();
    }
    const size_t total = static_cast<size_t>(header_.total);
    if (write_ - read_ < total) return false;

    const Header h = header_;
    const int32_t bodyLength = h.total - h.headLength;
    data.Seq = h.seq;
    data.Rep = h.rep;
    data.Version = h.version;
    data.DataLength = bodyLength;
    const uint8_t* body = Begin() + h.headLength;
    const bool gzip = h.version == 2 && (h.options & kGzipOption) != 0;
    std::optional<Error> failure;
    if (bodyLength <= 0) {
        data.Data.reset();
    } else if (gzip) {
        auto inflated = runtime::Gzip::Inflate({body, static_cast<size_t>(bodyLength)},
                                               limits_.maxInflatedBytes);
        if (inflated.ok()) {
            // A body that inflates to nothing is no body, as a plain empty one is.
            if (inflated->empty()) {
                data.Data.reset();
            } else {
                data.Data = std::move(*inflated);
            }
        } else if (inflated.code() == runtime::Gzip::kTooLarge) {
            failure = Break("gzip body of op " + Num(h.rep) + " inflates past the limit of " +
                            Num(static_cast<long long>(limits_.maxInflatedBytes)));
        } else {
            failure = Error{kReceiveError, "gzip body of op " + Num(h.rep) + " seq " + Num(h.seq) +
                                               " dropped: " + inflated.message()};
        }
    } else if (data.Data) {
        // The body's array is kept for reuse: a caller cutting into the same record allocates
        // once, not once per frame.
        data.Data->assign(body, body + bodyLength);
    } else {
        data.Data.emplace(body, body + bodyLength);
    }
    read_ += total;
    hasHeader_ = false;
    AfterCut();
    if (failure) return *failure;
    return true;
}

void VImDataBuffer::AfterCut() {
    const size_t rest = write_ - read_;
    if (rest == 0) read_ = write_ = 0;
    // A buffer grown for a large frame goes back to what the rest needs; shrinking in
    // halving steps keeps a chunk of many small frames from reallocating per frame.
    const size_t target = std::max(minLength_, rest);
    if (capacity_ > kKeptCapacity && capacity_ > 4 * target) Reallocate(target);
}

void VImDataBuffer::Clean() {
    read_ = write_ = 0;
    lastChunk_ = 0;
    hasHeader_ = false;
    header_ = Header{};
    broken_ = false;
    brokenError_ = Error{};
    Reallocate(minLength_);
}

}  // namespace vorn::chat
