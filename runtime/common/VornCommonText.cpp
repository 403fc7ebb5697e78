/*
 * Provides text helpers: unique names, regex capture and replacement, key-value parsing, strict
 * integer parsing and decoding of a base64 vector. Both regex functions go through Compile, so a
 * bad pattern is logged under the caller's name. Integer keys and ParseInt32 share ParseInt64,
 * whose three-way result lets the map parser throw different exceptions while ParseInt32 folds
 * both failures into nullopt. The name counter is the only state kept between calls.
 */
#include <atomic>
#include <bit>
#include <cstdint>
#include <stdexcept>

#include "engine/core/Debug.h"
#include "runtime/common/VornCommon.h"
#include "runtime/encoding/Base64.h"
#include "runtime/encoding/Regex.h"
#include "runtime/encoding/Utf8.h"
#include "runtime/text/VornStringUtil.h"

namespace vorn::runtime {

namespace {

// Shared by all callers of GetUniqueName. The atomic increment gives each call its own number,
// even across threads, but the count starts again with the process.
std::atomic<int64_t> sSeqNum{100000};

// A pattern PCRE2 refuses matches nothing; the caller's answer stays as it is, and the console
// says why.
Regex Compile(std::string_view pattern, const char* caller) {
    Regex re(pattern);
    if (!re.valid())
        engine::Debug::LogError(std::string("VornCommon.") + caller + ": invalid pattern \"" +
                                std::string(pattern) + "\": " + re.error());
    return re;
}

enum class IntParse { Ok, Format, Overflow };

// Accepts surrounding space, one optional sign and decimal digits. The range lo to hi is
// inclusive, and out is written only on Ok.
IntParse ParseInt64(std::string_view text, int64_t lo, int64_t hi, int64_t* out) {
    text = VornStringUtil::Trim(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return IntParse::Format;
    // Accumulate negatively so the most negative value fits.
    int64_t v = 0;
    bool overflow = false;
    for (char c : text) {
        if (c < '0' || c > '9') return IntParse::Format;
        int d = c - '0';
        // Tests before multiplying, since signed overflow is undefined. Division rounds toward
        // zero, which makes the bound exact: at v = -922337203685477580 a digit 8 still fits and a
        // 9 does not. Scanning goes on after an overflow, so a later stray character still yields
        // Format.
        if (!overflow && (v < (INT64_MIN + d) / 10)) overflow = true;
        if (!overflow) v = v * 10 - d;
    }
    if (overflow) return IntParse::Overflow;
    if (!negative) {
        // The lowest value has no positive counterpart, so negating it would overflow.
        if (v == INT64_MIN) return IntParse::Overflow;
        v = -v;
    }
    if (v < lo || v > hi) return IntParse::Overflow;
    *out = v;
    return IntParse::Ok;
}

}  // namespace

std::string VornCommon::GetUniqueName(std::string_view prefix) {
    return std::string(prefix) + "_" + std::to_string(sSeqNum.fetch_add(1));
}

std::string VornCommon::ShortTypeName(const char* mangled) {
    std::string full = engine::Debug::Demangle(mangled);
    // Template arguments go first, because they may contain "::" themselves: "a::Box<b::Item>"
    // becomes "a::Box" and then "Box".
    if (auto lt = full.find('<'); lt != std::string::npos) full.resize(lt);
    if (auto colon = full.rfind("::"); colon != std::string::npos) full.erase(0, colon + 2);
    return full;
}

std::string VornCommon::Concat(const std::vector<std::string>& parts, std::string_view seperator) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += seperator;
        out += parts[i];
    }
    return out;
}

// Returns the captured groups without the first entry, which is the whole match. An empty result
// can mean no match, a bad pattern or a pattern without groups.
std::vector<std::string> VornCommon::Scanf(std::string_view inputStr, std::string_view pattern) {
    auto m = Compile(pattern, "Scanf").Match(inputStr);
    if (!m) return {};
    return std::vector<std::string>(m->begin() + 1, m->end());
}

std::string VornCommon::StringReplace(std::string_view source, std::string_view pattern,
                                      std::string_view rep) {
    return Compile(pattern, "StringReplace").Replace(source, rep);
}

// Reports characters outside the Basic Multilingual Plane, such as most emoji. Bytes that don't
// decode are stepped over and don't count as illegal.
bool VornCommon::IsStringIllegal(std::string_view str) {
    for (size_t i = 0; i < str.size();) {
        char32_t cp = 0;
        size_t n = Utf8::Decode(str, i, cp);
        if (n == 0) {
            ++i;
            continue;
        }
        if (cp >= 0x10000) return true;
        i += n;
    }
    return false;
}

// Pieces without a kvSep are skipped, and parts after the second are ignored. A repeated key
// throws instead of overwriting the first value.
std::map<std::string, std::string> VornCommon::SplitStringStringMap(std::string_view ssm, char sep,
                                                                    char kvSep, bool isTrim) {
    std::map<std::string, std::string> out;
    for (auto piece : VornStringUtil::Split(ssm, sep)) {
        auto kv = VornStringUtil::Split(piece, kvSep);
        if (kv.size() < 2) continue;
        std::string key(isTrim ? VornStringUtil::Trim(kv[0]) : kv[0]);
        std::string value(isTrim ? VornStringUtil::Trim(kv[1]) : kv[1]);
        if (!out.emplace(key, std::move(value)).second)
            throw std::invalid_argument("An item with the same key has already been added. Key: " +
                                        key);
    }
    return out;
}

std::map<int, std::string> VornCommon::SplitIntStringMap(std::string_view ssm, char sep, char kvSep,
                                                         bool isTrim) {
    std::map<int, std::string> out;
    for (auto piece : VornStringUtil::Split(ssm, sep)) {
        auto kv = VornStringUtil::Split(piece, kvSep);
        if (kv.size() < 2) continue;
        int64_t key = 0;
        // ParseInt64 trims by itself, so isTrim makes a difference only to the value. Pieces with
        // fewer than two parts were skipped above and can't throw here.
        switch (
            ParseInt64(isTrim ? VornStringUtil::Trim(kv[0]) : kv[0], INT32_MIN, INT32_MAX, &key)) {
            case IntParse::Format:
                throw std::invalid_argument("Input string was not in a correct format.");
            case IntParse::Overflow:
                throw std::out_of_range("Value was either too large or too small for an Int32.");
            case IntParse::Ok:
                break;
        }
        std::string value(isTrim ? VornStringUtil::Trim(kv[1]) : kv[1]);
        if (!out.emplace(static_cast<int>(key), std::move(value)).second)
            throw std::invalid_argument("An item with the same key has already been added. Key: " +
                                        std::to_string(key));
    }
    return out;
}

std::optional<int32_t> VornCommon::ParseInt32(std::string_view text) {
    int64_t v = 0;
    if (ParseInt64(text, INT32_MIN, INT32_MAX, &v) != IntParse::Ok) return std::nullopt;
    return static_cast<int32_t>(v);
}

std::string VornCommon::GetIndentByLeven(int indentLevel, std::string_view indentBase) {
    std::string out;
    for (int i = 0; i < indentLevel; ++i) out += indentBase;
    return out;
}

// Needs at least 12 decoded bytes, three 32-bit floats, and ignores any beyond them. Bad input is
// logged and gives the default Vector3.
Vector3 VornCommon::DecodeVec3Base64(std::string_view arg) {
    auto bytes = Base64::Decode(arg);
    if (!bytes || bytes->size() < 12) {
        engine::Debug::LogError("Exception: " + std::string(arg));
        return {};
    }
    auto f = [&](size_t at) {
        uint32_t u = 0;
        // Goes from the last byte to the first because the data is little-endian: 00 00 80 3F
        // becomes 0x3F800000, which is 1.0.
        for (int k = 3; k >= 0; --k)
            u = (u << 8) | static_cast<unsigned char>((*bytes)[at + static_cast<size_t>(k)]);
        return std::bit_cast<float>(u);
    };
    return {f(0), f(4), f(8)};
}

}  // namespace vorn::runtime
