/*
 * Converts between bytes and hex text, high digit first, in both directions.
 */
#include "runtime/digest/HexText.h"

namespace vorn::runtime {

namespace {

// Returns 0 to 15, or -1 so that Decode can tell a bad character from the digit 0.
int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string HexText::Encode(std::span<const uint8_t> bytes, bool upperCase) {
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string text(bytes.size() * 2, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Byte 0xAF gives 10 and then 15, hence "af".
        text[2 * i] = digits[bytes[i] >> 4];
        text[2 * i + 1] = digits[bytes[i] & 0x0f];
    }
    return text;
}

std::optional<std::vector<uint8_t>> HexText::Decode(std::string_view text) {
    // Empty text passes this test and decodes to an empty vector, which differs from the empty
    // optional of a failure.
    if (text.size() % 2 != 0) return std::nullopt;
    std::vector<uint8_t> bytes(text.size() / 2);
    for (size_t i = 0; i < bytes.size(); ++i) {
        int hi = DigitValue(text[2 * i]);
        int lo = DigitValue(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        bytes[i] = static_cast<uint8_t>(hi << 4 | lo);
    }
    return bytes;
}

}  // namespace vorn::runtime
