#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::runtime {

// Standard Base64 (RFC 4648, with padding), as the platform's converters write it.
class Base64 {
public:
    static std::string Encode(std::string_view bytes);
    static std::string Encode(const std::vector<uint8_t>& bytes);
    // Nothing for text that is not valid Base64 (white space is not skipped).
    static std::optional<std::string> Decode(std::string_view text);
};

}  // namespace vorn::runtime
