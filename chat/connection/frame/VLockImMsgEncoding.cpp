/*
 * Turns one outgoing message into a single contiguous byte vector. Encode sizes the buffer from
 * the body, fills the header fields at fixed offsets through two big-endian writers and copies the
 * body behind them. The product id first passes through ProductIdField, which bounds its length so
 * that it fits its slot. The state shared between calls is the last bad id reported, kept behind a
 * mutex.
 */
#include "chat/connection/frame/VLockImMsgEncoding.h"

#include <cstring>

#include "chat/foundation/logging/LogHelper.h"
#include "engine/core/ThreadSafety.h"

namespace vorn::chat {
namespace {

void PutInt(uint8_t* at, uint32_t v) {
    at[0] = static_cast<uint8_t>(v >> 24);
    at[1] = static_cast<uint8_t>(v >> 16);
    at[2] = static_cast<uint8_t>(v >> 8);
    at[3] = static_cast<uint8_t>(v);
}

void PutShort(uint8_t* at, uint16_t v) {
    at[0] = static_cast<uint8_t>(v >> 8);
    at[1] = static_cast<uint8_t>(v);
}

// One ERROR entry per bad product id, not one per frame.
class BadIdReport {
public:
    bool FirstTime(std::string_view id) {
        MutexLock lock(mutex_);
        // Only the latest id is remembered: a run of one bad id gives one report, but A, B, A
        // gives three.
        if (reported_ == id) return false;
        reported_ = std::string(id);
        return true;
    }

private:
    Mutex mutex_;
    // Starts as a non-empty text so that an empty product id still counts as new the first time.
    std::string reported_ GUARDED_BY(mutex_) = std::string("\x01unset");
};

BadIdReport& Reports() {
    static BadIdReport* reports = new BadIdReport();
    return *reports;
}

}  // namespace

std::string VLockImMsgEncoding::ProductIdField(std::string_view productId) {
    if (productId.empty() || productId.size() > kProductIdBytes) {
        if (Reports().FirstTime(productId)) {
            LogHelper::LogError([&] {
                return productId.empty() ? std::string("frame product id is empty")
                                         : "frame product id longer than 10 bytes, cut to 10: " +
                                               std::string(productId);
            });
        }
    }
    if (productId.size() <= kProductIdBytes) return std::string(productId);
    // productId[n] is the first byte dropped. With nine ASCII bytes and a two-byte character, byte
    // 10 is a continuation byte, so n falls to 9 and the whole character goes.
    size_t n = kProductIdBytes;
    // Back up to the start of the character that crosses the limit.
    while (n > 0 && (static_cast<uint8_t>(productId[n]) & 0xC0) == 0x80) --n;
    return std::string(productId.substr(0, n));
}

std::vector<uint8_t> VLockImMsgEncoding::Encode(const VImMsgProto& proto) {
    const size_t bodyLength = proto.Body ? proto.Body->size() : 0;
    // The zero fill also pads a product id shorter than ten bytes.
    std::vector<uint8_t> frame(kHeaderSize + bodyLength, 0);
    uint8_t* p = frame.data();
    // The total counts the header too: a 5-byte body gives 31.
    PutInt(p, static_cast<uint32_t>(frame.size()));
    PutShort(p + 4, static_cast<uint16_t>(kHeaderSize));
    PutShort(p + 6, static_cast<uint16_t>(proto.Ver));
    PutInt(p + 8, static_cast<uint32_t>(proto.Op));
    PutInt(p + 12, static_cast<uint32_t>(proto.Seq));
    const std::string id = ProductIdField(proto.PCode);
    std::memcpy(p + 16, id.data(), id.size());
    if (bodyLength > 0) std::memcpy(p + kHeaderSize, proto.Body->data(), bodyLength);
    return frame;
}

}  // namespace vorn::chat
