/*
 * Expands a composite format string in one left-to-right pass: literal text is copied, doubled
 * braces become single ones, and each item is parsed, checked against the argument list, rendered
 * through FormatArg::ToText and padded with spaces. Errors come back as a failed Result, and the
 * text built so far is discarded.
 */
#include "runtime/common/CompositeFormat.h"

#include "runtime/common/NumberPatternFormat.h"

namespace vorn::runtime {
namespace {

constexpr const char* kBadFormatText = "Input string was not in a correct format.";
constexpr const char* kIndexText =
    "Index (zero based) must be greater than or equal to zero and less than the size of the "
    "argument list.";
// Larger indexes and widths are refused as malformed rather than allocated.
constexpr int kMaxNumber = 1000000;

// Characters of a UTF-8 text (its bytes less the continuation bytes), for padding.
size_t CharacterCount(std::string_view s) {
    size_t n = 0;
    // Continuation bytes have the top bits 10, so a two-byte letter such as é counts once.
    // Combining marks still count separately.
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

void SkipBlanks(std::string_view s, size_t& i) {
    while (i < s.size() && s[i] == ' ') ++i;
}

// Digits at i; -1 without any, or when the number grows past kMaxNumber.
int ReadNumber(std::string_view s, size_t& i) {
    if (i >= s.size() || !IsDigit(s[i])) return -1;
    int n = 0;
    while (i < s.size() && IsDigit(s[i])) {
        n = n * 10 + (s[i] - '0');
        // Checking after each digit keeps n at or below 10,000,009 before the return, so the int
        // cannot overflow however long the digit run is.
        if (n > kMaxNumber) return -1;
        ++i;
    }
    return n;
}

}  // namespace

std::string FormatArg::ToText(std::string_view pattern) const {
    struct Visitor {
        std::string_view pattern;
        // Integers pass through Format even with an empty pattern, while floating-point values
        // then take ToString; bool and string ignore the pattern.
        std::string operator()(int64_t v) const { return NumberPatternFormat::Format(v, pattern); }
        std::string operator()(double v) const {
            return pattern.empty() ? NumberPatternFormat::ToString(v)
                                   : NumberPatternFormat::Format(v, pattern);
        }
        std::string operator()(float v) const {
            return pattern.empty() ? NumberPatternFormat::ToString(v)
                                   : NumberPatternFormat::Format(static_cast<double>(v), pattern);
        }
        std::string operator()(bool v) const { return v ? "True" : "False"; }
        std::string operator()(const std::string& v) const { return v; }
    };
    return std::visit(Visitor{pattern}, value_);
}

Result<std::string> CompositeFormat::Format(std::string_view format,
                                            const std::vector<FormatArg>& args) {
    const auto bad = [] { return Result<std::string>::Fail(kBadFormat, kBadFormatText); };
    std::string out;
    out.reserve(format.size());
    size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        if (c == '}') {
            if (i + 1 < format.size() && format[i + 1] == '}') {
                out.push_back('}');
                i += 2;
                continue;
            }
            return bad();
        }
        if (c != '{') {
            out.push_back(c);
            ++i;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '{') {
            out.push_back('{');
            i += 2;
            continue;
        }
        // A format item: index [, width] [: pattern] }
        ++i;
        // A digit must follow the brace directly: "{ 0}" is malformed, while "{0 }" is accepted
        // because blanks are skipped after the index.
        const int index = ReadNumber(format, i);
        if (index < 0) return bad();
        SkipBlanks(format, i);
        int width = 0;
        bool leftAligned = false;
        if (i < format.size() && format[i] == ',') {
            ++i;
            SkipBlanks(format, i);
            if (i < format.size() && format[i] == '-') {
                leftAligned = true;
                ++i;
            }
            width = ReadNumber(format, i);
            if (width < 0) return bad();
            SkipBlanks(format, i);
        }
        std::string_view pattern;
        if (i < format.size() && format[i] == ':') {
            const size_t start = ++i;
            // The pattern ends at the first closing brace, so it cannot contain one. In "{0:0}}}"
            // the pattern is "0" and the remaining pair becomes a literal brace.
            while (i < format.size() && format[i] != '}') {
                if (format[i] == '{') return bad();
                ++i;
            }
            pattern = format.substr(start, i - start);
        }
        if (i >= format.size() || format[i] != '}') return bad();
        ++i;
        // The range check waits until the item has parsed, so a malformed item reports kBadFormat
        // even if its index is also too large.
        if (static_cast<size_t>(index) >= args.size())
            return Result<std::string>::Fail(kIndexOutOfRange, kIndexText);
        std::string text = args[static_cast<size_t>(index)].ToText(pattern);
        const size_t length = CharacterCount(text);
        // Comparing first keeps the unsigned subtraction from wrapping when the text is wider than
        // the field; such text is never cut. With "ab", "{0,5}" puts three spaces before it and
        // "{0,-5}" three after.
        const size_t pad =
            length < static_cast<size_t>(width) ? static_cast<size_t>(width) - length : 0;
        if (!leftAligned) out.append(pad, ' ');
        out += text;
        if (leftAligned) out.append(pad, ' ');
    }
    return out;
}

std::string CompositeFormat::Describe(const std::vector<FormatArg>& args) {
    std::string out = "[";
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) out += ", ";
        out += args[i].ToText();
    }
    return out + "]";
}

}  // namespace vorn::runtime
