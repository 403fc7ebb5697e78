#pragma once

#include <string>
#include <string_view>

namespace vorn::runtime {

// Masks the values of secret fields (tokens, product, app and api keys, authorisation codes,
// signatures, passwords, the authorisation header) in any text bound for a log or the
// console: "key":"value" and JSON escaped inside strings at any depth, key=value, key: value
// and 'key': 'value', with any letter case, separators and prefixes in the name (actToken,
// access_token, X-Api-Key, x-sign...) and \u escapes in it. Object and array values under a
// secret name go whole; an authorisation header keeps only its scheme. One linear pass over the
// bytes, valid UTF-8 or not; everything else is kept as it was. A line that cannot be masked
// is replaced by kUnmaskable.
class SecretMask {
public:
    static constexpr std::string_view kMask = "***";
    static constexpr std::string_view kUnmaskable = "[line withheld: it could not be masked]";
    static std::string Scrub(std::string_view text);
};

}  // namespace vorn::runtime
