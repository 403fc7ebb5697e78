#include "runtime/encoding/SecretMask.h"

#include "runtime/encoding/Regex.h"

namespace vorn::runtime {
namespace {

// The secret key names, as one alternation.
constexpr std::string_view kName =
    R"re((?:[A-Za-z0-9_\-]*token|[A-Za-z0-9_\-]*(?:product_?key|app_?key|api_?key|secret_?key|private_?key|auth_?code|secret|password|passwd)|(?:[A-Za-z0-9]*[_\-])?sign(?:ature)?|authorization))re";

// A secret key at a word start, optionally quoted, and its separator.
std::string KeyPattern() {
    return std::string(R"re(((?<![A-Za-z0-9])["']?)re") + std::string(kName) +
           R"re(["']?\s*[:=]\s*(?:bearer\s+|basic\s+)?))re";
}

const Regex& DoubleQuoted() {
    static const Regex re(KeyPattern() + R"re("(?:[^"\\]|\\.)*")re", Regex::IgnoreCase);
    return re;
}
const Regex& SingleQuoted() {
    static const Regex re(KeyPattern() + R"re('[^']*')re", Regex::IgnoreCase);
    return re;
}
const Regex& Bare() {
    static const Regex re(KeyPattern() + R"re([^\s,;&}\]\)"']+)re", Regex::IgnoreCase);
    return re;
}

bool IsSecretName(std::string_view name) {
    static const Regex re("^" + std::string(kName) + "$", Regex::IgnoreCase);
    return re.IsMatch(name);
}

bool MayHoldSecret(std::string_view text) {
    // Most lines name no secret: skip the patterns for them.
    static const Regex re(R"re(token|key|code|secret|pass|sign|authorization)re",
                          Regex::IgnoreCase);
    return re.IsMatch(text);
}

size_t SkipSpace(std::string_view t, size_t i) {
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t' || t[i] == '\r' || t[i] == '\n')) ++i;
    return i;
}

// JSON members whose names are quoted by `quote`: "\"" for plain JSON, "\\\"" for JSON
// escaped inside a string, which the patterns cannot see. A secret string value whose closing
// quote never comes hides the rest of the text.
std::string MaskJsonMembers(std::string_view t, std::string_view quote) {
    std::string out;
    out.reserve(t.size());
    size_t i = 0;
    auto skipQuoted = [&](size_t j) {
        while (j < t.size() && t.compare(j, quote.size(), quote) != 0) {
            if (quote.size() == 1 && t[j] == '\\') ++j;
            ++j;
        }
        return j;
    };
    while (i < t.size()) {
        if (t.compare(i, quote.size(), quote) != 0) {
            out += t[i++];
            continue;
        }
        size_t nameStart = i + quote.size();
        size_t j = skipQuoted(nameStart);
        if (j >= t.size()) {
            out.append(t.substr(i));
            break;
        }
        size_t afterName = j + quote.size();
        size_t k = SkipSpace(t, afterName);
        if (IsSecretName(t.substr(nameStart, j - nameStart)) && k < t.size() && t[k] == ':') {
            size_t v = SkipSpace(t, k + 1);
            if (t.compare(v, quote.size(), quote) == 0) {
                size_t end = skipQuoted(v + quote.size());
                out.append(t.substr(i, v + quote.size() - i));
                out.append(SecretMask::kMask);
                if (end >= t.size()) return out;
                out.append(quote);
                i = end + quote.size();
                continue;
            }
        }
        out.append(t.substr(i, afterName - i));
        i = afterName;
    }
    return out;
}

}  // namespace

std::string SecretMask::Scrub(std::string_view text) {
    if (!MayHoldSecret(text)) return std::string(text);
    std::string out(text);
    if (out.find('"') != std::string::npos)
        out = MaskJsonMembers(MaskJsonMembers(out, "\\\""), "\"");
    out = DoubleQuoted().Replace(out, "$1\"***\"");
    out = SingleQuoted().Replace(out, "$1'***'");
    return Bare().Replace(out, "$1***");
}

}  // namespace vorn::runtime
