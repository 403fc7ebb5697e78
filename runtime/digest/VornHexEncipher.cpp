/*
 * Writes bytes as upper-case hex, plain or spaced, and reads both forms back through HexText.
 */
#include "runtime/digest/VornHexEncipher.h"

#include "runtime/digest/HexText.h"

namespace vorn::runtime {

std::string VornHexEncipher::ByteArrayToHexString(std::span<const uint8_t> bytes) {
    return HexText::Encode(bytes, true);
}

std::string VornHexEncipher::ByteArrayToHexStringWithSpace(std::span<const uint8_t> bytes) {
    const std::string hex = HexText::Encode(bytes, true);
    std::string text;
    text.reserve(bytes.size() * 3);
    // Steps by one byte's two digits, so 0A FF becomes "0A FF " with a space at the end.
    for (size_t i = 0; i < hex.size(); i += 2) {
        text.append(hex, i, 2);
        text.push_back(' ');
    }
    return text;
}

std::optional<std::vector<uint8_t>> VornHexEncipher::HexStringToByteArray(std::string_view text) {
    std::string digits;
    digits.reserve(text.size());
    // Only the space character is dropped; a tab or line break makes Decode fail. Digits pair up
    // afterwards, so "A B" reads as the byte AB.
    for (char c : text)
        if (c != ' ') digits.push_back(c);
    return HexText::Decode(digits);
}

}  // namespace vorn::runtime
