#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::chat {

// UTF-8 helpers of the chat foundation (text in this code base is UTF-8).
class Utf8Text {
public:
    static constexpr uint32_t kReplacement = 0xFFFD;

    // The code point at s[pos] and its byte length; an invalid or cut-off sequence gives
    // U+FFFD over one byte. pos must be inside s.
    static uint32_t Decode(std::string_view s, size_t pos, size_t& len);
    static void Append(std::string& out, uint32_t codePoint);
    static std::vector<uint32_t> CodePoints(std::string_view s);
    // The text with every invalid sequence replaced by U+FFFD.
    static std::string Sanitize(std::string_view s);
    static bool IsValid(std::string_view s);
};

}  // namespace vorn::chat
