#include "chat/connection/socket/SocketBodyText.h"

#include <algorithm>

#include "chat/connection/frame/CsdkChatConnectOp.h"
#include "runtime/bytes/VBitConverter.h"
#include "runtime/digest/VornHexEncipher.h"
#include "runtime/encoding/SecretMask.h"

namespace vorn::chat {
namespace {

std::string Withheld(size_t bytes) {
    return "<socket login body withheld, " + std::to_string(bytes) + " bytes>";
}

std::string More(size_t total, size_t shown) {
    return total > shown ? "...(+" + std::to_string(total - shown) + " bytes)" : "";
}

// The longest prefix of at most n bytes that does not end inside a UTF-8 character.
size_t Utf8Prefix(std::string_view text, size_t n) {
    if (text.size() <= n) return text.size();
    while (n > 0 && (static_cast<uint8_t>(text[n]) & 0xC0) == 0x80) --n;
    return n;
}

}  // namespace

bool SocketBodyText::IsWithheld(int32_t op) {
    return op == ToInt(CsdkChatConnectOp::OpAuth) || op == ToInt(CsdkChatConnectOp::OpAuthReply);
}

std::string SocketBodyText::Hex(int32_t op, std::span<const uint8_t> body) {
    if (IsWithheld(op)) return Withheld(body.size());
    const size_t shown = std::min(body.size(), kMaxDumpBytes);
    return runtime::VornHexEncipher::ByteArrayToHexString(body.first(shown)) +
           More(body.size(), shown);
}

std::string SocketBodyText::Text(int32_t op, std::span<const uint8_t> body) {
    if (IsWithheld(op)) return Withheld(body.size());
    return Json(op, runtime::VBitConverter::ToUTF8String(body));
}

std::string SocketBodyText::Json(int32_t op, std::string_view text) {
    if (IsWithheld(op)) return Withheld(text.size());
    // Masked as a whole first, so that a secret value across the cut is still masked.
    const std::string masked = runtime::SecretMask::Scrub(text);
    const size_t shown = Utf8Prefix(masked, kMaxDumpBytes);
    return masked.substr(0, shown) + More(masked.size(), shown);
}

}  // namespace vorn::chat
