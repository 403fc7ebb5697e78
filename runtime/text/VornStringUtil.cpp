/*
 * Small text helpers: random filler, first-match replacement, search, splitting and trimming. The
 * random functions share one source, so a seed affects every later random text. Split and Trim
 * return views into the caller's text, which must outlive them.
 */
#include "runtime/text/VornStringUtil.h"

#include "engine/core/RandomSource.h"

namespace vorn::runtime {

namespace {

engine::RandomSource& Random() {
    static engine::RandomSource random;
    return random;
}

}  // namespace

std::string VornStringUtil::GetRandomLongText(int from, int to, bool addLine) {
    // The upper end is exclusive, hence to - 1: from 3 and to 6 ask for 3 to 5 letters.
    int n = from < to ? Random().Between(from, to - 1) : from;
    if (n < 1) n = 1;
    std::string text;
    text.reserve(static_cast<size_t>(n) + 1);
    for (int i = 0; i < n; ++i) text.push_back(static_cast<char>(Random().Between('A', 'Y')));
    if (addLine) text.push_back('\n');
    return text;
}

void VornStringUtil::SetRandomSeed(std::optional<uint32_t> seed) {
    Random().Seed(seed);
}

std::string VornStringUtil::ReplaceFirstMatch(std::string_view source, std::string_view match,
                                              std::string_view replacement) {
    const int at = IndexOf(source, match);
    if (at < 0) return std::string(source);
    std::string result;
    // The match was found, so source is at least as long and the subtraction cannot wrap.
    result.reserve(source.size() - match.size() + replacement.size());
    result.append(source.substr(0, static_cast<size_t>(at)));
    result.append(replacement);
    result.append(source.substr(static_cast<size_t>(at) + match.size()));
    return result;
}

int VornStringUtil::IndexOf(std::string_view source, std::string_view match) {
    // find would report an empty match at 0; giving -1 instead makes ReplaceFirstMatch return the
    // source unchanged.
    if (match.empty()) return -1;
    const size_t at = source.find(match);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

std::vector<std::string_view> VornStringUtil::Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            // The rest after the last separator is a piece even when empty: "a,,b," gives "a", "",
            // "b" and "".
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

std::string_view VornStringUtil::Trim(std::string_view text) {
    // A fixed list, so the result does not depend on the locale as isspace would.
    auto isSpace = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace vorn::runtime
