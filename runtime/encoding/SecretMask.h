#pragma once

#include <string>
#include <string_view>

namespace vorn::runtime {

// Masks the values of secret fields (tokens, product and app keys, authorisation codes,
// signatures, passwords) in any text bound for a log or the console: "key":"value" (also as
// JSON escaped inside a string), key=value and key: value, any letter case, with the key's
// prefixes (actToken, accessToken, access_token, x-sign...). Works on any text, valid UTF-8
// or not; everything else is kept as it was.
class SecretMask {
public:
    static constexpr std::string_view kMask = "***";
    static std::string Scrub(std::string_view text);
};

}  // namespace vorn::runtime
