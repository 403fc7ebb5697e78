/*
 * Writes a Json value as compact JSON text and parses JSON text back, both by recursive descent.
 * Writing starts at depth 0 and goes one deeper for each array or object, appending to a single
 * output string. Parsing checks the size cap first, then hands the text to a Reader whose methods
 * share one position: each takes over where the last stopped and leaves the position just past
 * what it consumed. Syntax errors and refused nesting travel to the caller as JsonException. The
 * size cap is the one piece of state that outlives a call.
 */
#include "runtime/storage/StringifyHelper.h"

#include <atomic>
#include <charconv>
#include <cmath>

#include "engine/core/Debug.h"
#include "runtime/common/NumberPatternFormat.h"
#include "runtime/encoding/Utf16.h"
#include "runtime/encoding/Utf8.h"

namespace vorn::runtime {
namespace {

// The cap in bytes, 16 * 1048576 = 16777216 at start. It is atomic so that a setter on one thread
// and a Parse on another do not race.
std::atomic<size_t> s_maxTextBytes{16u << 20};
// Bounds the recursion of Value, Object and Array so that deeply nested input ends in an exception
// and not in a stack overflow. It is larger than the writer's kMaxDepth, so text nested 200 deep
// can be read but not written again.
constexpr int kMaxReadDepth = 512;

using Json = StringifyHelper::Json;
using JsonException = StringifyHelper::JsonException;

// --- writing ------------------------------------------------------------------------------------

void WriteString(std::string& out, const std::string& s) {
    out.push_back('"');
    for (size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        switch (c) {
            case '"':
                out += "\\\"";
                ++i;
                continue;
            case '\\':
                out += "\\\\";
                ++i;
                continue;
            case '\b':
                out += "\\b";
                ++i;
                continue;
            case '\t':
                out += "\\t";
                ++i;
                continue;
            case '\n':
                out += "\\n";
                ++i;
                continue;
            case '\f':
                out += "\\f";
                ++i;
                continue;
            case '\r':
                out += "\\r";
                ++i;
                continue;
            default:
                break;
        }
        // Quote and backslash were handled above, so the rest of printable ASCII can be copied as
        // it is. 0x7F and the control characters without a short form fall through to the numeric
        // escape.
        if (c >= 0x20 && c <= 0x7E) {
            out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        // One UTF-8 sequence; a malformed byte stands for U+FFFD.
        char32_t cp = Utf8::kReplacement;
        size_t n = Utf8::Decode(s, i, cp);
        // Guarantees progress: with a length of 0 the loop would stay on the same byte forever.
        if (n == 0) n = 1;
        // A code point above U+FFFF takes two UTF-16 units and so two escapes: U+1F600 becomes
        // D83D followed by DE00.
        Utf16::ForEachUnit(cp, [&](char16_t unit) { Utf16::AppendEscape(out, unit, true); });
        i += n;
    }
    out.push_back('"');
}

// Appends v to out. Scalars return from inside the switch; arrays and objects break out of it to
// the depth check and recurse. If it throws, out is left holding partial text, so the caller must
// discard it.
void WriteValue(std::string& out, const Json& v, int depth) {
    switch (v.type()) {
        case Json::value_t::null:
        case Json::value_t::discarded:
            out += "null";
            return;
        case Json::value_t::boolean:
            out += v.get<bool>() ? "true" : "false";
            return;
        case Json::value_t::number_integer:
            out += std::to_string(v.get<int64_t>());
            return;
        case Json::value_t::number_unsigned:
            out += std::to_string(v.get<uint64_t>());
            return;
        case Json::value_t::number_float: {
            double d = v.get<double>();
            if (!std::isfinite(d)) {
                out += "null";  // NaN and infinities have no JSON form
                return;
            }
            std::string text = NumberPatternFormat::ToString(d);
            // Without a point or exponent the Reader would take the text for an integer. The
            // suffix keeps a double a double on the way back: 3.0 formatted as "3" is stored as
            // "3.0".
            if (text.find('.') == std::string::npos && text.find('E') == std::string::npos)
                text += ".0";
            out += text;
            return;
        }
        case Json::value_t::string:
            WriteString(out, v.get_ref<const std::string&>());
            return;
        case Json::value_t::binary:
            // JSON has no binary type, so the bytes are dropped and null holds the place.
            out += "null";
            return;
        case Json::value_t::array:
        case Json::value_t::object:
            break;
    }
    // Only containers reach this check. The outermost is at depth 0, so 100 nested arrays pass and
    // the 101st throws, while a scalar inside the 100th is still written.
    if (depth >= StringifyHelper::kMaxDepth)
        throw JsonException(
            std::string("Max allowed object depth reached while trying to export from type ") +
            v.type_name());
    if (v.is_array()) {
        out.push_back('[');
        bool first = true;
        for (auto& item : v) {
            if (!first) out.push_back(',');
            first = false;
            WriteValue(out, item, depth + 1);
        }
        out.push_back(']');
        return;
    }
    out.push_back('{');
    bool first = true;
    for (auto& [key, item] : v.items()) {
        if (!first) out.push_back(',');
        first = false;
        WriteString(out, key);
        out.push_back(':');
        WriteValue(out, item, depth + 1);
    }
    out.push_back('}');
}

// --- reading ------------------------------------------------------------------------------------

class Reader {
public:
    // Keeps a view, not a copy, so the text must outlive the Reader.
    explicit Reader(std::string_view s) : s_(s) {}

    // Accepts exactly one value, with blanks and comments allowed on both sides. The final
    // position test is what refuses input such as "1 2". The position is not rewound, so a Reader
    // serves one document.
    Json Document() {
        Skip();
        Json v = Value(0);
        Skip();
        if (i_ != s_.size()) Fail("unexpected text after the value");
        return v;
    }

private:
    [[noreturn]] void Fail(const std::string& what) const {
        // The offset counts bytes and is where reading stopped, which can lie just past the
        // offending character, as for an unknown escape.
        throw JsonException("Invalid JSON: " + what + " at offset " + std::to_string(i_));
    }
    // Loops because blanks and comments may alternate; it returns at the first character that
    // belongs to neither, or at the end of the text.
    void Skip() {
        for (;;) {
            while (i_ < s_.size() &&
                   (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r'))
                ++i_;
            if (s_.substr(i_, 2) == "//") {
                size_t nl = s_.find('\n', i_);
                // A line comment on the last line may lack its newline and then runs to the end of
                // the text.
                i_ = nl == std::string_view::npos ? s_.size() : nl + 1;
            } else if (s_.substr(i_, 2) == "/*") {
                size_t end = s_.find("*/", i_ + 2);
                if (end == std::string_view::npos) Fail("unterminated comment");
                i_ = end + 2;
            } else {
                return;
            }
        }
    }
    // Picks the form from the first character and expects the caller to have skipped blanks
    // already. Literals are matched as prefixes: for "truex" it returns true and leaves the "x",
    // which the caller then rejects as neither a separator nor the end.
    Json Value(int depth) {
        if (depth > kMaxReadDepth) Fail("nesting too deep");
        if (i_ >= s_.size()) Fail("unexpected end");
        char c = s_[i_];
        if (c == '{') return Object(depth);
        if (c == '[') return Array(depth);
        if (c == '"' || c == '\'') return String();
        if (c == '-' || (c >= '0' && c <= '9')) return Number();
        if (s_.substr(i_, 4) == "true") {
            i_ += 4;
            return true;
        }
        if (s_.substr(i_, 5) == "false") {
            i_ += 5;
            return false;
        }
        if (s_.substr(i_, 4) == "null") {
            i_ += 4;
            return nullptr;
        }
        Fail("unexpected character");
    }
    Json Object(int depth) {
        ++i_;
        Json obj = Json::object();
        Skip();
        if (i_ < s_.size() && s_[i_] == '}') {
            ++i_;
            return obj;
        }
        for (;;) {
            Skip();
            // Also reached after a comma, so a trailing comma as in {"a":1,} is refused here.
            if (i_ >= s_.size() || (s_[i_] != '"' && s_[i_] != '\'')) Fail("member name expected");
            std::string key = String();
            Skip();
            if (i_ >= s_.size() || s_[i_] != ':') Fail("':' expected");
            ++i_;
            Skip();
            // A repeated name overwrites the earlier value, so the last one wins.
            obj[key] = Value(depth + 1);
            Skip();
            if (i_ < s_.size() && s_[i_] == ',') {
                ++i_;
                continue;
            }
            if (i_ < s_.size() && s_[i_] == '}') {
                ++i_;
                return obj;
            }
            Fail("',' or '}' expected");
        }
    }
    Json Array(int depth) {
        ++i_;
        Json arr = Json::array();
        Skip();
        if (i_ < s_.size() && s_[i_] == ']') {
            ++i_;
            return arr;
        }
        for (;;) {
            Skip();
            // An empty array has already returned, so an element is required here; in "[1,]" Value
            // meets the bracket and fails.
            arr.push_back(Value(depth + 1));
            Skip();
            if (i_ < s_.size() && s_[i_] == ',') {
                ++i_;
                continue;
            }
            if (i_ < s_.size() && s_[i_] == ']') {
                ++i_;
                return arr;
            }
            Fail("',' or ']' expected");
        }
    }
    std::string String() {
        // The caller has checked that a quote stands here. The text ends only at the same kind of
        // quote, so 'a"b' keeps its double quote.
        char quote = s_[i_++];
        std::string out;
        for (;;) {
            if (i_ >= s_.size()) Fail("unterminated text");
            char c = s_[i_++];
            if (c == quote) return out;
            if (c != '\\') {
                // Bytes are copied unchecked, including raw line breaks. UTF-8 passes through
                // intact because no byte of a multi-byte sequence equals a quote or a backslash.
                out.push_back(c);
                continue;
            }
            if (i_ >= s_.size()) Fail("unterminated escape");
            char e = s_[i_++];
            switch (e) {
                case '"':
                    out.push_back('"');
                    break;
                case '\'':
                    out.push_back('\'');
                    break;
                case '\\':
                    out.push_back('\\');
                    break;
                case '/':
                    out.push_back('/');
                    break;
                case 'b':
                    out.push_back('\b');
                    break;
                case 'f':
                    out.push_back('\f');
                    break;
                case 'n':
                    out.push_back('\n');
                    break;
                case 'r':
                    out.push_back('\r');
                    break;
                case 't':
                    out.push_back('\t');
                    break;
                case 'u': {
                    auto escape = Utf16::ReadEscape(s_, i_);
                    if (!escape)
                        Fail(escape.code() == Utf16::kEscapeCutOff ? "short \\u escape"
                                                                   : "bad \\u escape");
                    // The position is already past the "u"; the escape reports how much it took,
                    // so no fixed length is assumed here.
                    i_ += escape->length;
                    Utf8::Append(out, escape->codePoint);
                    break;
                }
                default:
                    Fail("unknown escape");
            }
        }
    }
    // Finds the extent of the number first, then converts it. Digits are required after the sign,
    // the point and the exponent, so "-", "1." and "1e+" fail. Leading zeros are accepted: "007"
    // reads as 7.
    Json Number() {
        size_t start = i_;
        if (s_[i_] == '-') ++i_;
        bool real = false;
        auto digits = [&] {
            size_t d = i_;
            while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
            if (d == i_) Fail("digits expected");
        };
        digits();
        if (i_ < s_.size() && s_[i_] == '.') {
            real = true;
            ++i_;
            digits();
        }
        if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
            real = true;
            ++i_;
            if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-')) ++i_;
            digits();
        }
        std::string_view text = s_.substr(start, i_ - start);
        const char* b = text.data();
        const char* e = text.data() + text.size();
        // Tries int64 first, then uint64, then double. 9223372036854775808 is one too large for
        // int64 and becomes uint64; 18446744073709551616 fits neither and continues as a double. A
        // negative number below the int64 range also ends as a double, since the unsigned
        // conversion takes no minus sign.
        if (!real) {
            int64_t i64 = 0;
            if (auto r = std::from_chars(b, e, i64); r.ec == std::errc() && r.ptr == e) return i64;
            uint64_t u64 = 0;
            if (auto r = std::from_chars(b, e, u64); r.ec == std::errc() && r.ptr == e) return u64;
        }
        double d = 0;
        auto r = std::from_chars(b, e, d);
        if (r.ptr != e || (r.ec != std::errc() && r.ec != std::errc::result_out_of_range))
            Fail("bad number");
        return d;
    }

    std::string_view s_;
    // Never goes beyond s_.size(): substr accepts a start equal to the size but throws
    // std::out_of_range past it.
    size_t i_ = 0;
};

}  // namespace

// Only a stream failure is turned into an empty result; the JsonException for deep nesting passes
// through to the caller.
std::optional<std::string> StringifyHelper::JSONSerialization(const Json& value) {
    try {
        std::string out;
        WriteValue(out, value, 0);
        return out;
    } catch (const std::ios_base::failure& e) {
        engine::Debug::LogError(std::string("[StringifyHelper] 错误：") + e.what() + ", ");
        return std::nullopt;
    }
}

StringifyHelper::Json StringifyHelper::Parse(std::string_view text) {
    // Checked before any parsing work; a text of exactly the cap's size is still accepted.
    if (text.size() > MaxTextBytes()) throw JsonException("Invalid JSON: text larger than the cap");
    return Reader(text).Document();
}

void StringifyHelper::SetMaxTextBytes(size_t bytes) {
    // Takes effect from the next Parse; one that is already past its size check is not affected.
    s_maxTextBytes = bytes;
}
size_t StringifyHelper::MaxTextBytes() {
    return s_maxTextBytes;
}

void StringifyHelper::TraceError(std::string_view text) {
    engine::Debug::LogError("[StringifyHelper] " + std::string(text));
}

}  // namespace vorn::runtime
