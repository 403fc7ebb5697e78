#include "runtime/ids/VUuidUtils.h"

#include <openssl/rand.h>

#include <random>

#include "runtime/ids/HexText.h"

namespace vorn::runtime {

namespace {

std::string Hyphenated(const std::array<uint8_t, 16>& b) {
    const std::string hex = HexText::Encode(b);
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
           hex.substr(20);
}

}  // namespace

std::array<uint8_t, 16> VUuidUtils::NewBytes() {
    std::array<uint8_t, 16> b{};
    if (RAND_bytes(b.data(), static_cast<int>(b.size())) != 1) {
        // OpenSSL could not seed itself; the kernel's source behind random_device is as good.
        std::random_device device;
        for (auto& byte : b) byte = static_cast<uint8_t>(device());
    }
    b[6] = static_cast<uint8_t>((b[6] & 0x0F) | 0x40);  // version 4
    b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
    return b;
}

std::string VUuidUtils::N() { return HexText::Encode(NewBytes()); }
std::string VUuidUtils::D() { return Hyphenated(NewBytes()); }
std::string VUuidUtils::B() { return "{" + D() + "}"; }
std::string VUuidUtils::P() { return "(" + D() + ")"; }

std::string VUuidUtils::X() {
    const std::string hex = HexText::Encode(NewBytes());
    std::string text = "{0x" + hex.substr(0, 8) + ",0x" + hex.substr(8, 4) + ",0x" + hex.substr(12, 4) + ",{";
    for (int i = 0; i < 8; ++i) {
        if (i) text += ',';
        text += "0x" + hex.substr(16 + 2 * i, 2);
    }
    return text + "}}";
}

}  // namespace vorn::runtime
