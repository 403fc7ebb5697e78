/*
 * Makes random version 4 UUIDs and writes them in several text layouts. NewBytes draws the 16
 * bytes and sets the fixed bits, and Hex prints slices of them in order. B and P wrap the text
 * from Default, and every call makes a new UUID.
 */
#include "chat/foundation/utils/VornUuidUtils.h"

#include <openssl/rand.h>

#include <array>
#include <cstdint>
#include <random>

namespace vorn::chat {
namespace {

std::array<uint8_t, 16> NewBytes() {
    std::array<uint8_t, 16> b{};
    // RAND_bytes returns 1 on success; otherwise std::random_device fills all 16 bytes.
    if (RAND_bytes(b.data(), static_cast<int>(b.size())) != 1) {
        std::random_device rd;
        for (auto& x : b) x = static_cast<uint8_t>(rd());
    }
    // The upper half of the byte is replaced and the lower kept: 0xAB becomes 0x4B.
    b[6] = static_cast<uint8_t>((b[6] & 0x0F) | 0x40);  // version 4
    b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
    return b;
}

std::string Hex(const uint8_t* p, size_t n) {
    static const char kHex[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s.push_back(kHex[p[i] >> 4]);
        s.push_back(kHex[p[i] & 0xF]);
    }
    return s;
}

}  // namespace

std::string VornUuidUtils::N() {
    auto b = NewBytes();
    return Hex(b.data(), 16);
}

std::string VornUuidUtils::Default() {
    // One draw supplies all five groups, cut as 4, 2, 2, 2 and 6 bytes.
    auto b = NewBytes();
    return Hex(b.data(), 4) + "-" + Hex(b.data() + 4, 2) + "-" + Hex(b.data() + 6, 2) + "-" +
           Hex(b.data() + 8, 2) + "-" + Hex(b.data() + 10, 6);
}

std::string VornUuidUtils::B() { return "{" + Default() + "}"; }

std::string VornUuidUtils::P() { return "(" + Default() + ")"; }

std::string VornUuidUtils::X() {
    auto b = NewBytes();
    std::string s = "{0x" + Hex(b.data(), 4) + ",0x" + Hex(b.data() + 4, 2) + ",0x" +
                    Hex(b.data() + 6, 2) + ",{";
    // The last eight bytes are listed singly inside the inner braces.
    for (int i = 8; i < 16; ++i) {
        if (i > 8) s += ",";
        s += "0x" + Hex(b.data() + i, 1);
    }
    return s + "}}";
}

}  // namespace vorn::chat
