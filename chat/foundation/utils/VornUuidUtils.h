#pragma once

#include <string>

namespace vorn::chat {

// New random UUID texts (version 4, lower-case hexadecimal) in the platform's five forms.
class VornUuidUtils {
public:
    // 8-4-4-4-12 with hyphens.
    static std::string Default();
    static std::string D() { return Default(); }
    // 32 digits.
    static std::string N();
    // {8-4-4-4-12}
    static std::string B();
    // (8-4-4-4-12)
    static std::string P();
    // {0x........,0x....,0x....,{0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..}}
    static std::string X();
};

}  // namespace vorn::chat
