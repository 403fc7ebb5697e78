#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::runtime {

// Upper-case hex text of bytes (frame dumps) and back.
class VornHexEncipher {
public:
    static std::string ByteArrayToHexString(std::span<const uint8_t> bytes);
    // Every pair followed by one space, the last one too.
    static std::string ByteArrayToHexStringWithSpace(std::span<const uint8_t> bytes);
    // Spaces are dropped first; either case. Nothing for an odd number of digits or a
    // character that is not a hex digit.
    static std::optional<std::vector<uint8_t>> HexStringToByteArray(std::string_view text);
};

}  // namespace vorn::runtime
