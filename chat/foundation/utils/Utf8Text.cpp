/*
 * Decodes, checks and repairs UTF-8 on top of the runtime's decoder. Decode turns a failure into
 * U+FFFD over one byte, so the loops in CodePoints, IsValid and Sanitize move on after bad input
 * and always end.
 */
#include "chat/foundation/utils/Utf8Text.h"

#include "runtime/encoding/Utf8.h"

namespace vorn::chat {

uint32_t Utf8Text::Decode(std::string_view s, size_t pos, size_t& len) {
    char32_t cp = 0;
    len = runtime::Utf8::Decode(s, pos, cp);
    if (len == 0) {
        len = 1;
        return kReplacement;
    }
    return cp;
}

void Utf8Text::Append(std::string& out, uint32_t cp) {
    runtime::Utf8::Append(out, cp);
}

std::vector<uint32_t> Utf8Text::CodePoints(std::string_view s) {
    std::vector<uint32_t> out;
    // A code point takes at least one byte, so the byte count is enough room.
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        size_t len;
        out.push_back(Decode(s, i, len));
        i += len;
    }
    return out;
}

bool Utf8Text::IsValid(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len;
        // The length tells an error from a real U+FFFD in the text, which is three bytes long.
        if (Decode(s, i, len) == kReplacement && len == 1) return false;
        i += len;
    }
    return true;
}

std::string Utf8Text::Sanitize(std::string_view s) {
    if (IsValid(s)) return std::string(s);
    std::string out;
    // Each bad byte grows to three, so the text can outgrow this reserve; the string then
    // reallocates.
    out.reserve(s.size() + 8);
    for (size_t i = 0; i < s.size();) {
        size_t len;
        uint32_t cp = Decode(s, i, len);
        if (len == 1 && cp == kReplacement) {
            Append(out, kReplacement);
        } else {
            out.append(s.data() + i, len);
        }
        i += len;
    }
    return out;
}

}  // namespace vorn::chat
