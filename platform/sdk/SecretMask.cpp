/*
 * Replaces quoted secret values by a fixed mask without parsing the text as JSON, so it also copes
 * with fragments. MaskSecrets runs MaskPass twice, first for escaped quotes and then for plain
 * ones. Each pass copies the text from left to right and looks for a quoted name, a colon and a
 * quoted value.
 */
#include "platform/sdk/SecretMask.h"

#include <algorithm>
#include <cctype>

namespace vorn::platform {
namespace {

constexpr std::string_view kMask = "***";

// Compares the whole name: "Token" matches, "tokenId" does not.
bool IsSecretName(std::string_view name) {
    std::string lower(name);
    // The lambda takes unsigned char because tolower is undefined for negative values, which bytes
    // from 0x80 up can be as plain char.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower == "token" || lower == "accesstoken" || lower == "access_token";
}

size_t SkipSpace(std::string_view t, size_t i) {
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t' || t[i] == '\r' || t[i] == '\n')) ++i;
    return i;
}

// One pass with the given quote ("\"" for plain JSON, "\\\"" for JSON inside a string).
std::string MaskPass(std::string_view t, std::string_view quote) {
    std::string out;
    out.reserve(t.size());
    size_t i = 0;
    while (i < t.size()) {
        if (t.compare(i, quote.size(), quote) != 0) {
            out += t[i++];
            continue;
        }
        // A quoted name: up to the next quote that is not escaped (plain form) or the next
        // escaped quote (nested form).
        size_t nameStart = i + quote.size();
        size_t j = nameStart;
        while (j < t.size() && t.compare(j, quote.size(), quote) != 0) {
            // In the plain form a backslash also takes the character after it, so an escaped quote
            // does not end the name. A trailing backslash can push j one past the end, hence the
            // >= test below.
            if (quote.size() == 1 && t[j] == '\\') ++j;
            ++j;
        }
        if (j >= t.size()) {
            out.append(t.substr(i));
            break;
        }
        std::string_view name = t.substr(nameStart, j - nameStart);
        size_t afterName = j + quote.size();
        size_t k = SkipSpace(t, afterName);
        // The colon tells a name from a value: in "kind":"token" the second text is followed by no
        // colon and is copied as it is.
        bool secret = IsSecretName(name) && k < t.size() && t[k] == ':';
        if (secret) {
            size_t v = SkipSpace(t, k + 1);
            if (t.compare(v, quote.size(), quote) == 0) {
                size_t end = v + quote.size();
                while (end < t.size() && t.compare(end, quote.size(), quote) != 0) {
                    if (quote.size() == 1 && t[end] == '\\') ++end;
                    ++end;
                }
                // Copies everything up to and including the value's opening quote. For
                // "token":"abc" that is "token":" and the result becomes "token":"***".
                out.append(t.substr(i, v + quote.size() - i));
                out.append(kMask);
                if (end >= t.size()) return out;  // unterminated: hide the rest
                out.append(quote);
                i = end + quote.size();
                continue;
            }
        }
        // Continues behind the closing quote, so that quote is not taken for the opening of the
        // next name.
        out.append(t.substr(i, afterName - i));
        i = afterName;
    }
    return out;
}

}  // namespace

std::string MaskSecrets(std::string_view text) {
    // Both quote forms contain this character, so without it neither pass could change anything.
    if (text.find('"') == std::string_view::npos) return std::string(text);
    // The plain pass steps over escaped quotes as part of a string, so JSON embedded in a string
    // needs the pass of its own that runs first.
    return MaskPass(MaskPass(text, "\\\""), "\"");
}

}  // namespace vorn::platform
