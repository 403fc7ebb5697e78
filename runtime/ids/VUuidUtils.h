#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace vorn::runtime {

// New random UUIDs (RFC 4122 version 4, from the operating system's cryptographic random
// source) as lower-case hex text in the usual layouts.
class VUuidUtils {
public:
    static std::string Default() { return D(); }
    // 32 digits.
    static std::string N();
    // 8-4-4-4-12 digits joined by hyphens.
    static std::string D();
    // D in braces.
    static std::string B();
    // D in parentheses.
    static std::string P();
    // {0xaaaaaaaa,0xbbbb,0xcccc,{0xdd,0xdd,0xdd,0xdd,0xdd,0xdd,0xdd,0xdd}}
    static std::string X();

    static std::array<uint8_t, 16> NewBytes();
};

}  // namespace vorn::runtime
