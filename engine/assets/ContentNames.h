#pragma once

#include <string_view>

namespace vorn::engine::assets {

// Checks of names and texts that come from remote data (the configuration, package versions,
// manifests, the download service's messages) before they name a folder, a file, a URL or a
// field of the download list. Each answers true for a text that is safe for its use.
struct ContentNames {
    // A package or bundle name: non-empty, at most 200 bytes, not ".", no "/", "\", "..", "|",
    // CR, LF, NUL or other control characters.
    static bool IsSafeName(std::string_view name);
    // A bundle identifier in the cache: 64 lower-case hex digits (a SHA-256).
    static bool IsHexId(std::string_view id);
    // A CRC text: 8 lower-case hex digits.
    static bool IsCrcText(std::string_view crc);
    // A version text: 1 to 64 characters of letters, digits, ".", "_" and "-".
    static bool IsPlainToken(std::string_view token);
    // A file extension as the manifest states it: empty, or "." and 1 to 16 letters or digits.
    static bool IsExtension(std::string_view extension);
    // A field of a "|"-separated line: no "|", CR or LF.
    static bool IsListField(std::string_view field);
};

}  // namespace vorn::engine::assets
