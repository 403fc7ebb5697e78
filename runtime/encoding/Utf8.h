#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::runtime {

// The UTF-8 steps every text reader and writer of the system shares.
class Utf8 {
public:
    static constexpr char32_t kReplacement = 0xFFFD;

    // Appends the code point; a surrogate or a value past U+10FFFF becomes U+FFFD, so the
    // output is always valid UTF-8.
    static void Append(std::string& out, char32_t cp);
    // Length of the valid sequence at s[pos] and its code point in cp; 0 when the bytes there
    // are malformed (truncated, overlong, a surrogate, past U+10FFFF), cp then untouched.
    static size_t Decode(std::string_view s, size_t pos, char32_t& cp);
    // For malformed bytes at s[pos]: how many of them start a sequence before the first byte
    // that cannot continue it (at least 1), for readers that replace each such run with one
    // U+FFFD instead of each byte.
    static size_t InvalidLength(std::string_view s, size_t pos);

    // The code points of the text, each malformed byte read as U+FFFD.
    static std::vector<char32_t> CodePoints(std::string_view s);
    static bool IsValid(std::string_view s);
    // The text with each malformed byte replaced by U+FFFD.
    static std::string Sanitize(std::string_view s);
};

}  // namespace vorn::runtime
