#pragma once

#include <string>
#include <string_view>

namespace vorn::chat {

// Masks the values of secret fields (tokens, product keys, authorisation codes, signatures,
// passwords) in a log text, in the forms records print them: "key":"value", key=value and
// key: value, any case, with the key's prefixes (actToken, accessToken, x-sign...). Every
// log entry and console line of LogHelper passes through it.
class LogSecretMask {
public:
    static constexpr std::string_view kMask = "***";
    static std::string Scrub(std::string_view text);
};

}  // namespace vorn::chat
