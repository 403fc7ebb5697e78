#pragma once

#include <string>

#include "runtime/ids/VUuidUtils.h"

namespace vorn::chat {

// New random UUID texts (version 4, lower-case hexadecimal) for the chat SDK: the runtime's
// UUIDs under the chat utilities' name.
class VornUuidUtils {
public:
    // 8-4-4-4-12 with hyphens.
    static std::string Default() { return runtime::VUuidUtils::D(); }
    static std::string D() { return runtime::VUuidUtils::D(); }
    // 32 digits.
    static std::string N() { return runtime::VUuidUtils::N(); }
    // {8-4-4-4-12}
    static std::string B() { return runtime::VUuidUtils::B(); }
    // (8-4-4-4-12)
    static std::string P() { return runtime::VUuidUtils::P(); }
    // {0x........,0x....,0x....,{0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..}}
    static std::string X() { return runtime::VUuidUtils::X(); }
};

}  // namespace vorn::chat
