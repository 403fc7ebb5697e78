#include "chat/foundation/logging/LogSecretMask.h"

#include <string>

#include "runtime/encoding/Regex.h"

namespace vorn::chat {
namespace {

// A secret key at a word start, optionally quoted, and its separator.
constexpr std::string_view kKey =
    R"re(((?<![A-Za-z0-9])["']?(?:[A-Za-z0-9_\-]*token|[A-Za-z0-9_\-]*(?:product_?key|app_?key|api_?key|secret_?key|private_?key|auth_?code|secret|password|passwd)|(?:[A-Za-z0-9]*[_\-])?sign(?:ature)?|authorization)["']?\s*[:=]\s*(?:bearer\s+|basic\s+)?))re";

const runtime::Regex& Make(std::string_view value) {
    // One per value form; built once, immutable afterwards.
    static const runtime::Regex dq(std::string(kKey) + R"re("(?:[^"\\]|\\.)*")re",
                                   runtime::Regex::IgnoreCase);
    static const runtime::Regex sq(std::string(kKey) + R"re('[^']*')re", runtime::Regex::IgnoreCase);
    static const runtime::Regex bare(std::string(kKey) + R"re([^\s,;&}\]\)"']+)re",
                                     runtime::Regex::IgnoreCase);
    if (value == "dq") return dq;
    if (value == "sq") return sq;
    return bare;
}

bool MayHoldSecret(std::string_view text) {
    // Most lines name no secret: skip the patterns for them.
    static const runtime::Regex re(R"re(token|key|code|secret|pass|sign|authorization)re",
                                   runtime::Regex::IgnoreCase);
    return re.IsMatch(text);
}

}  // namespace

std::string LogSecretMask::Scrub(std::string_view text) {
    if (!MayHoldSecret(text)) return std::string(text);
    std::string out = Make("dq").Replace(text, "$1\"***\"");
    out = Make("sq").Replace(out, "$1'***'");
    return Make("bare").Replace(out, "$1***");
}

}  // namespace vorn::chat
