#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::runtime {

class VornStringUtil {
public:
    // n = a random count from [from, to) (from itself when the range is empty), at least one:
    // that many random letters A to Y, and a line break when addLine is set.
    static std::string GetRandomLongText(int from, int to, bool addLine);
    // Seeds the random texts' source (nothing: from the system); seeded, the same calls give
    // the same texts.
    static void SetRandomSeed(std::optional<uint32_t> seed);
    // source with its first occurrence of match replaced; unchanged when match is empty or
    // does not occur.
    static std::string ReplaceFirstMatch(std::string_view source, std::string_view match,
                                         std::string_view replacement);
    // The lowest index at which match occurs in source, or -1 (also for an empty match).
    static int IndexOf(std::string_view source, std::string_view match);
    // The pieces between the separators, empty ones included (one piece without a separator).
    static std::vector<std::string_view> Split(std::string_view text, char separator);
    // The text without leading and trailing ASCII white space.
    static std::string_view Trim(std::string_view text);
};

}  // namespace vorn::runtime
