#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/core/Result.h"

namespace vorn::runtime {

// One argument of a composite format: a whole number, a floating number, a text or a flag.
class FormatArg {
public:
    template <class T>
        requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>)
    FormatArg(T value) : value_(static_cast<int64_t>(value)) {}
    FormatArg(double value) : value_(value) {}
    FormatArg(float value) : value_(value) {}
    FormatArg(bool value) : value_(value) {}
    FormatArg(const char* text) : value_(std::string(text ? text : "")) {}
    FormatArg(std::string text) : value_(std::move(text)) {}
    FormatArg(std::string_view text) : value_(std::string(text)) {}

    // The argument as a format item shows it: numbers through NumberPatternFormat with the
    // item's pattern (its default text without one), texts as they are (a pattern is ignored),
    // flags as "True" or "False".
    std::string ToText(std::string_view pattern = {}) const;

private:
    std::variant<int64_t, double, float, bool, std::string> value_;
};

// Texts with numbered placeholders, as the game's texts are written: "{0}" stands for the
// first argument, "{1:0.##}" for the second written with a number pattern, "{0,6}" and
// "{0,-6}" pad to six characters on the left or the right; "{{" and "}}" are the braces
// themselves. A placeholder that does not close, one whose index is not a number or reaches
// past the arguments, and a lone "}" are errors.
class CompositeFormat {
public:
    enum Code { kBadFormat = 1, kIndexOutOfRange = 2 };

    static Result<std::string> Format(std::string_view format, const std::vector<FormatArg>& args);
    // The arguments as one text, for log lines: "[a, b, c]".
    static std::string Describe(const std::vector<FormatArg>& args);
};

}  // namespace vorn::runtime
