#include "chat/foundation/utils/Utf8Text.h"

namespace vorn::chat {

uint32_t Utf8Text::Decode(std::string_view s, size_t pos, size_t& len) {
    auto b = [&](size_t i) { return static_cast<unsigned char>(s[pos + i]); };
    unsigned char c = b(0);
    len = 1;
    if (c < 0x80) return c;
    size_t need;
    uint32_t cp;
    if (c >= 0xC2 && c <= 0xDF) {
        need = 1;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        need = 2;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        need = 3;
        cp = c & 0x07;
    } else {
        return kReplacement;
    }
    if (pos + need >= s.size()) return kReplacement;
    for (size_t i = 1; i <= need; ++i) {
        if ((b(i) & 0xC0) != 0x80) return kReplacement;
        cp = (cp << 6) | (b(i) & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    if ((need == 2 && cp < 0x800) || (need == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
        return kReplacement;
    }
    len = need + 1;
    return cp;
}

void Utf8Text::Append(std::string& out, uint32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::vector<uint32_t> Utf8Text::CodePoints(std::string_view s) {
    std::vector<uint32_t> out;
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
        if (Decode(s, i, len) == kReplacement && len == 1) return false;
        i += len;
    }
    return true;
}

std::string Utf8Text::Sanitize(std::string_view s) {
    if (IsValid(s)) return std::string(s);
    std::string out;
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
