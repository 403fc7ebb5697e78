#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "chat/connection/frame/VImMsgProto.h"

namespace vorn::chat {

// Writes the frames the client sends: the 26-byte big-endian header (total length, header
// length 26, version, op, sequence number, product id in 10 zero-padded bytes) and the body.
// No options word is ever written. Any thread.
class VLockImMsgEncoding {
public:
    static constexpr int kHeaderSize = 26;
    static constexpr size_t kProductIdBytes = 10;

    static std::vector<uint8_t> Encode(const VImMsgProto& proto);

    // The product id bytes as the header carries them: the id's UTF-8 bytes cut to at most
    // 10 (never inside a character). An empty or longer id is reported once per id value
    // with an ERROR entry.
    static std::string ProductIdField(std::string_view productId);
};

}  // namespace vorn::chat
