#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::runtime {

// Two hex digits per byte and back; the one codec behind ids, digests and hex helpers.
class HexText {
public:
    static std::string Encode(std::span<const uint8_t> bytes, bool upperCase = false);
    // Either case; nothing for an odd length or a character that is not a hex digit.
    static std::optional<std::vector<uint8_t>> Decode(std::string_view text);
};

}  // namespace vorn::runtime
