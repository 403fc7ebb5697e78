#include "runtime/encoding/Utf16.h"

namespace vorn::runtime {

void Utf16::AppendEscape(std::string& out, uint32_t unit, bool upperCase) {
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out.push_back(digits[(unit >> shift) & 0xF]);
}

int Utf16::HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

Result<uint16_t> Utf16::ReadHex4(std::string_view s, size_t pos) {
    uint32_t v = 0;
    for (size_t k = 0; k < 4; ++k) {
        if (pos + k >= s.size()) return Result<uint16_t>::Fail(kEscapeCutOff, "escape cut off");
        const int d = HexDigit(s[pos + k]);
        if (d < 0) return Result<uint16_t>::Fail(kEscapeNotHex, "escape is not hexadecimal");
        v = (v << 4) | static_cast<uint32_t>(d);
    }
    return static_cast<uint16_t>(v);
}

Result<Utf16::Escape> Utf16::ReadEscape(std::string_view s, size_t pos) {
    auto unit = ReadHex4(s, pos);
    if (!unit) return std::move(unit).error();
    // Four digits were read, so pos + 4 is at most s.size() and substr cannot throw. D83D then
    // DE00 gives U+1F600 with length 10; without a low half the length is 4 and the second escape
    // stays unread.
    if (IsHighSurrogate(*unit) && s.substr(pos + 4, 2) == "\\u") {
        auto low = ReadHex4(s, pos + 6);
        if (low && IsLowSurrogate(*low)) return Escape{Combine(*unit, *low), 10};
    }
    return Escape{IsSurrogate(*unit) ? Utf8::kReplacement : char32_t{*unit}, 4};
}

}  // namespace vorn::runtime
