#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::runtime {

// Big-endian bytes of numbers, and UTF-8 / UTF-16 text. The readers take exactly the
// value's bytes; a longer array gives the value of its last bytes, a shorter one is a caller
// error (std::invalid_argument). They never change the caller's array.
class VBitConverter {
public:
    static std::vector<uint8_t> GetBytes(bool value);
    // The UTF-16 code unit.
    static std::vector<uint8_t> GetBytes(char16_t value);
    static std::vector<uint8_t> GetBytes(int16_t value);
    static std::vector<uint8_t> GetBytes(uint16_t value);
    static std::vector<uint8_t> GetBytes(int32_t value);
    static std::vector<uint8_t> GetBytes(uint32_t value);
    static std::vector<uint8_t> GetBytes(int64_t value);
    static std::vector<uint8_t> GetBytes(uint64_t value);
    static std::vector<uint8_t> GetBytes(float value);
    static std::vector<uint8_t> GetBytes(double value);

    // True for any non-zero byte.
    static bool ToBool(std::span<const uint8_t> bytes);
    static char16_t ToChar(std::span<const uint8_t> bytes);
    static int16_t ToShort(std::span<const uint8_t> bytes);
    static uint16_t ToUShort(std::span<const uint8_t> bytes);
    static int32_t ToInt(std::span<const uint8_t> bytes);
    static uint32_t ToUInt(std::span<const uint8_t> bytes);
    static int64_t ToLong(std::span<const uint8_t> bytes);
    static uint64_t ToULong(std::span<const uint8_t> bytes);
    static double ToDouble(std::span<const uint8_t> bytes);

    // UTF-8 without a byte-order mark (text is UTF-8 already, so its bytes as they are).
    static std::vector<uint8_t> GetUTF8StrBytes(std::string_view text);
    // Each malformed sequence becomes U+FFFD.
    static std::string ToUTF8String(std::span<const uint8_t> bytes);
    // UTF-16 little-endian without a byte-order mark; malformed UTF-8 becomes U+FFFD.
    static std::vector<uint8_t> GetUnicodeStrBytes(std::string_view text);
    // Back to UTF-8; an unpaired surrogate or a trailing odd byte becomes U+FFFD.
    static std::string ToUnicodeString(std::span<const uint8_t> bytes);
};

}  // namespace vorn::runtime
