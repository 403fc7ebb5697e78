#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::runtime {

// A compiled PCRE2 pattern in UTF mode with Unicode properties, for the patterns that need
// more than std::regex (\p{...} properties, lookarounds, inline options such as (?i:...)).
// Immutable after construction, so one instance may be shared between threads (match data
// is per call).
class Regex {
public:
    enum Options : unsigned { None = 0, IgnoreCase = 1, Multiline = 2 };

    // An invalid pattern gives a Regex that matches nothing; error() says why.
    explicit Regex(std::string_view pattern, unsigned options = None);
    ~Regex();
    Regex(Regex&&) noexcept;
    Regex& operator=(Regex&&) noexcept;

    bool valid() const { return code_ != nullptr; }
    const std::string& error() const { return error_; }

    // True if the pattern matches anywhere in the text (anchor it with ^...$ for whole text).
    bool IsMatch(std::string_view text) const;
    // The first match: group 0 is the whole match; an unset group is "".
    std::optional<std::vector<std::string>> Match(std::string_view text) const;
    // Every non-overlapping match's whole text.
    std::vector<std::string> Matches(std::string_view text) const;
    // Replaces every match; $1.. in the replacement name groups.
    std::string Replace(std::string_view text, std::string_view replacement) const;

    static bool IsMatch(std::string_view text, std::string_view pattern, unsigned options = None);

private:
    void* code_ = nullptr;  // pcre2_code_8*
    std::string error_;
};

}  // namespace vorn::runtime
