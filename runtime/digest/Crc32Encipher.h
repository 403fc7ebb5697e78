/*
 * Declares a CRC-32 front without state of its own, in which the ComputeHashByte forms return the
 * raw digest and the ComputeHash forms its hex text.
 */
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::runtime {

// CRC-32 digests as 4 big-endian bytes or 8 lower-case hex characters.
class Crc32Encipher {
public:
    // The text's bytes are hashed as they stand, with no conversion of encoding.
    static std::string Crc32HashStr(std::string_view text);
    static std::vector<uint8_t> Crc32HashUTF8(std::string_view text);

    static std::vector<uint8_t> ComputeHashByte(std::span<const uint8_t> bytes);
    // The range must lie inside the buffer, otherwise std::out_of_range is thrown.
    static std::vector<uint8_t> ComputeHashByte(std::span<const uint8_t> buffer, size_t offset,
                                                size_t count);
    // Empty optional when reading fails.
    static std::optional<std::vector<uint8_t>> ComputeHashByte(std::istream& stream);
    static std::string ComputeHash(std::span<const uint8_t> bytes);
    static std::string ComputeHash(std::span<const uint8_t> buffer, size_t offset, size_t count);
    static std::optional<std::string> ComputeHash(std::istream& stream);
};

}  // namespace vorn::runtime
