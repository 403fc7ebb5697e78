/*
 * Draws 16 random bytes, stamps the version and variant bits into them, and lays out their hex
 * text in the requested form. Each text method draws fresh bytes, so two calls describe different
 * UUIDs.
 */
#include "runtime/ids/VUuidUtils.h"

#include <openssl/rand.h>

#include <random>

#include "runtime/digest/HexText.h"

namespace vorn::runtime {

namespace {

// Appends the hex digits in [from, from + count) of hex, prefixed.
void Put(std::string& out, const std::string& hex, size_t from, size_t count,
         const char* prefix = "") {
    out.append(prefix);
    out.append(hex, from, count);
}

std::string Hyphenated(const std::array<uint8_t, 16>& b) {
    const std::string hex = HexText::Encode(b);
    std::string text;
    text.reserve(36);
    // The offsets count hex digits, two per byte; 32 digits and 4 hyphens make the 36 reserved.
    Put(text, hex, 0, 8);
    Put(text, hex, 8, 4, "-");
    Put(text, hex, 12, 4, "-");
    Put(text, hex, 16, 4, "-");
    Put(text, hex, 20, 12, "-");
    return text;
}

std::string Enclosed(char open, std::string inner, char close) {
    inner.insert(inner.begin(), open);
    inner.push_back(close);
    return inner;
}

}  // namespace

std::array<uint8_t, 16> VUuidUtils::NewBytes() {
    std::array<uint8_t, 16> b{};
    if (RAND_bytes(b.data(), static_cast<int>(b.size())) != 1) {
        // OpenSSL could not seed itself; the kernel's source behind random_device is as good.
        std::random_device device;
        // Each byte takes the low 8 bits of its own draw.
        for (auto& byte : b) byte = static_cast<uint8_t>(device());
    }
    // The masks keep the random low bits: 0xFF becomes 0x4F in byte 6 and 0xBF in byte 8. Six bits
    // are fixed, which leaves 122 random.
    b[6] = static_cast<uint8_t>((b[6] & 0x0F) | 0x40);  // version 4
    b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
    return b;
}

std::string VUuidUtils::N() {
    return HexText::Encode(NewBytes());
}
std::string VUuidUtils::D() {
    return Hyphenated(NewBytes());
}
std::string VUuidUtils::B() {
    return Enclosed('{', D(), '}');
}
std::string VUuidUtils::P() {
    return Enclosed('(', D(), ')');
}

std::string VUuidUtils::X() {
    const std::string hex = HexText::Encode(NewBytes());
    std::string text;
    // The length is 11 for "{0x" and 8 digits, 7 + 7 for the two groups of 4, 6 + 7 * 5 for the
    // eight bytes, and 2 for the closing braces: 68.
    text.reserve(68);
    Put(text, hex, 0, 8, "{0x");
    Put(text, hex, 8, 4, ",0x");
    Put(text, hex, 12, 4, ",0x");
    // Digits 16 to 31 go out in pairs; only the first pair opens the inner brace.
    for (size_t i = 0; i < 8; ++i) Put(text, hex, 16 + 2 * i, 2, i == 0 ? ",{0x" : ",0x");
    text.append("}}");
    return text;
}

}  // namespace vorn::runtime
