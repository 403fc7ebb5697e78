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
    result.reserve(source.size() - match.size() + replacement.size());
    result.append(source.substr(0, static_cast<size_t>(at)));
    result.append(replacement);
    result.append(source.substr(static_cast<size_t>(at) + match.size()));
    return result;
}

int VornStringUtil::IndexOf(std::string_view source, std::string_view match) {
    if (match.empty()) return -1;
    const size_t at = source.find(match);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

}  // namespace vorn::runtime
