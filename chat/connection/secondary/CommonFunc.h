#pragma once

#include <span>
#include <string>
#include <string_view>

namespace vorn::chat {

// The text encoding of the game protocol's length-prefixed texts: UTF-8.
class CommonFunc {
public:
    static std::string_view GetCharsetEncoding() { return "utf-8"; }
    // The bytes as text in that encoding (a malformed sequence becomes U+FFFD).
    static std::string Decode(std::span<const uint8_t> bytes);
};

}  // namespace vorn::chat
