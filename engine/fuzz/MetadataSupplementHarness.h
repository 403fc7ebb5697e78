#pragma once

// The code loader's metadata supplement reader under arbitrary bytes (a supplement comes with
// a downloaded code package). A failure carries one of the format's codes and a reason; what
// it accepts holds only clean names and, the format having one spelling, writes back to
// exactly the bytes it read. Used by the fuzz target and, over the committed corpus, by an
// ordinary test.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/codeload/MetadataSupplement.h"

namespace vorn::engine::codeload::fuzz {

inline bool IsCleanSupplementName(std::string_view name) {
    if (name.empty()) return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

inline std::string RunMetadataSupplementHarness(std::span<const uint8_t> data) {
    const std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
    auto parsed = MetadataSupplement::Parse(bytes);
    if (!parsed) {
        const int code = parsed.code();
        if (code < static_cast<int>(MetadataErrorCode::BadMagic) ||
            code > static_cast<int>(MetadataErrorCode::TrailingBytes))
            return "failure code " + std::to_string(code) + " is not a format code";
        return parsed.message().empty() ? "refused without a reason" : "";
    }
    if (!IsCleanSupplementName(parsed->imageName)) return "unclean image name accepted";
    for (const auto& entry : parsed->entries)
        if (!IsCleanSupplementName(entry)) return "unclean entry accepted";
    if (parsed->Serialize() != bytes) return "a parsed supplement does not write back the same";
    return "";
}

}  // namespace vorn::engine::codeload::fuzz
