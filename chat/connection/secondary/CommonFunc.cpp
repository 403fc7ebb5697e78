/*
 * Turns the protocol's raw text bytes into a string by handing the span unchanged to the runtime's
 * UTF-8 converter.
 */
#include "chat/connection/secondary/CommonFunc.h"

#include "runtime/bytes/VBitConverter.h"

namespace vorn::chat {

std::string CommonFunc::Decode(std::span<const uint8_t> bytes) {
    return runtime::VBitConverter::ToUTF8String(bytes);
}

}  // namespace vorn::chat
