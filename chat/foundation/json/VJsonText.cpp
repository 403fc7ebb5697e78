/*
 * Converts JSON text to a graph of VJsonValue and back, and reads typed members out of a parsed
 * object. Read drives a recursive descent parser in which NextToken classifies what comes next and
 * the Parse methods consume it and call each other for nested values. Serialize walks a graph the
 * other way and appends to one string. The getters find a member by key and convert it; the
 * integer conversion works with Result internally and becomes an exception only at the getter.
 * Calls share nothing but the atomic UnicodeStr switch.
 */
#include "chat/foundation/json/VJsonText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <system_error>

#include "runtime/encoding/Utf16.h"
#include "runtime/encoding/Utf8.h"

namespace vorn::chat {

// The switch guards no other data, so the relaxed loads and stores in the header are enough for
// use from several threads.
std::atomic<bool> VJsonText::s_unicodeStr{false};

namespace {

// Covers only characters from 0x80 up; WhiteSpaceLen settles the ASCII ones before it decodes
// anything.
bool IsUnicodeWhiteSpace(uint32_t cp) {
    switch (cp) {
        case 0x85:
        case 0xA0:
        case 0x1680:
        case 0x2028:
        case 0x2029:
        case 0x202F:
        case 0x205F:
        case 0x3000:
            return true;
        default:
            return cp >= 0x2000 && cp <= 0x200A;
    }
}

// --- reader -----------------------------------------------------------------------------

enum class Token {
    // Stands for three cases: the end of the text, a word that is no literal, and a failure
    // already kept. Only failure_ tells the last from the other two.
    None,
    CurlyOpen,
    CurlyClose,
    SquaredOpen,
    SquaredClose,
    Colon,
    Comma,
    String,
    Number,
    True,
    False,
    Null,
};

// Reads one value. The first failure is kept and ends the read: every later token reads as
// none, so the open objects and arrays unwind as null and the caller sees the failure.
class Parser {
public:
    // Keeps a view, not a copy, so the text must outlive the parser.
    explicit Parser(std::string_view s) : s_(s) {}

    // Serves the top-level value and object members alike. ParseArray calls ParseByToken directly
    // instead, because it has already taken the token to look for the closing bracket.
    VJsonValue ParseValue() { return ParseByToken(NextToken()); }
    // The reason the read failed, or null.
    const char* failure() const { return failure_; }

private:
    bool AtEnd() const { return pos_ >= s_.size(); }
    // Only the pointer is stored, so the reason must outlive the parser; the callers here pass
    // string literals.
    void Fail(const char* why) {
        if (!failure_) failure_ = why;
    }

    // Byte length of the white-space character at pos, or 0.
    size_t WhiteSpaceLen() const {
        // The caller must have checked AtEnd, since this indexes the text directly; the same holds
        // for IsWordBreak.
        auto c = static_cast<unsigned char>(s_[pos_]);
        // The range from tab to carriage return also takes in vertical tab and form feed, which is
        // wider than the four white-space characters of the JSON grammar.
        if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
        if (c < 0x80) return 0;
        char32_t cp;
        const size_t len = runtime::Utf8::Decode(s_, pos_, cp);
        // A decoded length of 0 counts as no white space, so such bytes stay part of the word.
        return len && IsUnicodeWhiteSpace(cp) ? len : 0;
    }

    bool IsWordBreak() const {
        switch (s_[pos_]) {
            case '{':
            case '}':
            case '[':
            case ']':
            case ',':
            case ':':
            case '"':
                return true;
            default:
                return WhiteSpaceLen() != 0;
        }
    }

    // Reaching the end here, before any white space, means the text stopped where a token
    // was due.
    void EatWhitespace() {
        // The text "" fails here. A text of two blanks passes, is eaten to its end, and NextToken
        // then answers None, which reads as null. The same split applies inside an object: {"a":1
        // fails, but with a blank after the 1 it reads as null.
        if (AtEnd()) return Fail("json text ends where a token is expected");
        while (size_t n = WhiteSpaceLen()) {
            pos_ += n;
            if (AtEnd()) break;
        }
    }

    std::string_view NextWord() {
        size_t start = pos_;
        while (!AtEnd() && !IsWordBreak()) ++pos_;
        return s_.substr(start, pos_ - start);
    }

    // Closing brackets, commas and words are consumed here. Opening brackets, quotation marks,
    // colons and numbers are left at pos_, because ParseObject, ParseArray, ParseString and
    // ParseNumber step over or read them. Changing this for one token means changing its reader
    // too.
    Token NextToken() {
        if (failure_) return Token::None;
        EatWhitespace();
        if (failure_ || AtEnd()) return Token::None;
        switch (s_[pos_]) {
            case '{':
                return Token::CurlyOpen;
            case '}':
                ++pos_;
                return Token::CurlyClose;
            case '[':
                return Token::SquaredOpen;
            case ']':
                ++pos_;
                return Token::SquaredClose;
            case ',':
                ++pos_;
                return Token::Comma;
            case '"':
                return Token::String;
            case ':':
                return Token::Colon;
            case '-':
            case '0':
            case '1':
            case '2':
            case '3':
            case '4':
            case '5':
            case '6':
            case '7':
            case '8':
            case '9':
                return Token::Number;
            default:
                break;
        }
        // The character at pos_ is no word break here, so the word has at least one byte and the
        // read moves on. The comparison is exact: nullx or True gives None.
        auto word = NextWord();
        if (word == "false") return Token::False;
        if (word == "true") return Token::True;
        if (word == "null") return Token::Null;
        return Token::None;
    }

    // Null, None and stray punctuation all end in the default and give null. An unknown word as a
    // member's value therefore nulls only that member, as in {"a":abc,"b":1}, whereas ParseArray
    // ends the whole array on it.
    VJsonValue ParseByToken(Token token) {
        switch (token) {
            case Token::String:
                return ParseString();
            case Token::Number:
                return ParseNumber();
            case Token::CurlyOpen:
                return ParseObject();
            case Token::SquaredOpen:
                return ParseArray();
            case Token::True:
                return true;
            case Token::False:
                return false;
            default:
                return nullptr;
        }
    }

    // One level of nesting for as long as it lives, however the object or array ends
    // (a malformed one reads as null and its parent goes on). Past the cap the read fails.
    class Nesting {
    public:
        // The count goes up before the test, so 512 levels pass and the 513th fails. The
        // constructor cannot stop its caller; the kept failure makes the caller's next NextToken
        // answer None, and that ends the object or array.
        explicit Nesting(Parser& parser) : parser_(parser) {
            if (++parser_.depth_ > VJsonText::kMaxDepth) parser_.Fail("json nesting too deep");
        }
        ~Nesting() { --parser_.depth_; }
        // A copy would lower the depth a second time when destroyed.
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        Parser& parser_;
    };

    // Commas are skipped wherever a key may start and are never required, so {,"a":1,,} reads like
    // {"a":1}.
    VJsonValue ParseObject() {
        Nesting nesting(*this);
        ++pos_;  // {
        VJsonMap map;
        for (;;) {
            switch (NextToken()) {
                // The members read so far are dropped with the local map; a broken object never
                // comes back half filled.
                case Token::None:
                    return nullptr;
                case Token::Comma:
                    continue;
                case Token::CurlyClose:
                    return map;
                default: {
                    // The key is read as a string whatever starts it.
                    std::string name = ParseString();
                    if (NextToken() != Token::Colon) return nullptr;
                    // NextToken leaves the colon in place, so it must be stepped over before
                    // ParseValue, which would otherwise read it as the value.
                    ++pos_;  // :
                    map.Set(std::move(name), ParseValue());
                }
            }
        }
    }

    // Separators are as loose as in objects: [1,,2] and [1 2] both give two elements.
    VJsonValue ParseArray() {
        Nesting nesting(*this);
        ++pos_;  // [
        VJsonList list;
        for (;;) {
            Token token = NextToken();
            switch (token) {
                case Token::None:
                    return nullptr;
                case Token::Comma:
                    continue;
                case Token::SquaredClose:
                    return list;
                // A colon is never consumed as a value: taking it as one would read the
                // same colon forever.
                case Token::Colon:
                    return nullptr;
                default:
                    // The token must be passed on rather than read again, because a word such as
                    // true is already consumed.
                    list.push_back(ParseByToken(token));
            }
        }
    }

    // Reaching the end before the closing mark is no failure in itself: "abc without its closing
    // mark reads as abc at the top level. Inside an object or array the next NextToken finds the
    // end and fails the read.
    std::string ParseString() {
        // The check keeps pos_ from passing the end when the key token was a word that NextToken
        // consumed up to the last byte, as in {true.
        if (!AtEnd()) ++pos_;  // the opening mark, whatever it is
        std::string out;
        while (!AtEnd()) {
            // Copy plain runs in one go.
            size_t run = pos_;
            while (run < s_.size() && s_[run] != '"' && s_[run] != '\\') ++run;
            // Bytes are copied as they stand, so raw control characters are accepted and UTF-8 is
            // not checked.
            out.append(s_.data() + pos_, run - pos_);
            pos_ = run;
            if (AtEnd()) break;
            char c = s_[pos_++];
            if (c == '"') break;
            // A backslash.
            if (AtEnd()) break;
            c = s_[pos_++];
            switch (c) {
                case '"':
                case '\\':
                case '/':
                    out.push_back(c);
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
                    // pos_ is just past the u here, and the result's own length moves it on.
                    auto escape = runtime::Utf16::ReadEscape(s_, pos_);
                    if (!escape) {
                        Fail(escape.code() == runtime::Utf16::kEscapeCutOff
                                 ? "json \\u escape cut off"
                                 : "json \\u escape is not hexadecimal");
                        // The partial text goes back up the call chain, but Read sees the failure
                        // and discards the value.
                        return out;
                    }
                    pos_ += escape->length;
                    runtime::Utf8::Append(out, escape->codePoint);
                    break;
                }
                // So "a\qb" reads as ab. For a multi-byte character c holds the lead byte, and the
                // loop skips the continuation bytes (10xxxxxx) so that no half character is left
                // behind.
                default:
                    // An unknown escape drops the backslash and the whole character.
                    while (!AtEnd() && (static_cast<unsigned char>(s_[pos_]) & 0xC0) == 0x80)
                        ++pos_;
                    break;
            }
        }
        return out;
    }

    // Never fails the read: a word that is not wholly a number gives 0. The pointer checks against
    // last enforce that, since from_chars would accept the 12 of 12abc. Without a dot an exponent
    // is not understood, so 1e5 gives 0 while 1.0e5 gives 100000.
    VJsonValue ParseNumber() {
        auto word = NextWord();
        const char* first = word.data();
        const char* last = word.data() + word.size();
        if (word.find('.') == std::string_view::npos) {
            int32_t i32;
            auto r = std::from_chars(first, last, i32);
            if (r.ec == std::errc() && r.ptr == last) return i32;
            // Only a number too large for the type goes on to the wider ones; a malformed one is 0
            // at once. 2147483648 becomes 64-bit signed, 9223372036854775808 becomes unsigned, and
            // 18446744073709551616 fits nothing and gives 0.
            if (r.ec == std::errc::result_out_of_range) {
                // Millisecond stamps and long ids pass through here whole.
                int64_t i64;
                r = std::from_chars(first, last, i64);
                if (r.ec == std::errc() && r.ptr == last) return i64;
                uint64_t u64;
                r = std::from_chars(first, last, u64);
                if (r.ec == std::errc() && r.ptr == last) return u64;
            }
            return int32_t{0};
        }
        double d;
        auto r = std::from_chars(first, last, d);
        // d is read only after the error check passes. 1.0e999 is reported as out of range and
        // gives 0.0, so no infinity enters the graph from text.
        if (r.ec == std::errc() && r.ptr == last && std::isfinite(d)) return d;
        return 0.0;
    }

    std::string_view s_;
    size_t pos_ = 0;
    int depth_ = 0;
    // Once set it is never cleared, and NextToken tests it first, which is what stops the whole
    // read.
    const char* failure_ = nullptr;
};

// --- writer -----------------------------------------------------------------------------

bool AppendShortEscape(std::string& out, unsigned char c) {
    // Answers whether it wrote an escape; on false the output is untouched and the caller must
    // handle the character. The slash is not escaped, though the reader accepts \/.
    switch (c) {
        case '"':
            out.append("\\\"");
            return true;
        case '\\':
            out.append("\\\\");
            return true;
        case '\b':
            out.append("\\b");
            return true;
        case '\f':
            out.append("\\f");
            return true;
        case '\n':
            out.append("\\n");
            return true;
        case '\r':
            out.append("\\r");
            return true;
        case '\t':
            out.append("\\t");
            return true;
        default:
            return false;
    }
}

void WriteString(std::string& out, std::string_view s, bool unicodeStr) {
    out.push_back('"');
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        // Starts a run of bytes that need no escape and are appended in one go. With unicodeStr
        // off this includes every byte from 127 up, so UTF-8 passes through unchanged.
        if (c >= 32 && c != '"' && c != '\\' && (c < 127 || (!unicodeStr))) {
            size_t run = i + 1;
            while (run < s.size()) {
                auto d = static_cast<unsigned char>(s[run]);
                if (d < 32 || d == '"' || d == '\\' || (unicodeStr && d >= 127)) break;
                ++run;
            }
            out.append(s.data() + i, run - i);
            i = run;
            continue;
        }
        if (AppendShortEscape(out, c)) {
            ++i;
            continue;
        }
        // Left for here are control characters without a short form, and 127 when unicodeStr is
        // on.
        if (c < 128) {
            runtime::Utf16::AppendEscape(out, c, false);
            ++i;
            continue;
        }
        // A malformed byte is written as U+FFFD.
        char32_t cp = runtime::Utf8::kReplacement;
        // Reached only with unicodeStr on. When nothing decodes, one byte is still skipped, or the
        // loop would never end.
        const size_t len = runtime::Utf8::Decode(s, i, cp);
        i += len ? len : 1;
        runtime::Utf16::ForEachUnit(
            cp, [&](char16_t unit) { runtime::Utf16::AppendEscape(out, unit, false); });
    }
    out.push_back('"');
}

template <class T>
void WriteNumber(std::string& out, T n) {
    if constexpr (std::is_floating_point_v<T>) {
        // JSON has no form for these; null keeps the text readable.
        if (!std::isfinite(n)) {
            out.append("null");
            return;
        }
    }
    // A 64-bit integer takes at most 20 characters and the shortest form of a double at most 24,
    // so the buffer suffices and r.ec is not looked at.
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, n);
    if constexpr (std::is_floating_point_v<T>) {
        // The reader takes a number without a dot for an integer and an exponent form as
        // such for 0, so a shortest form like 1e-07 gets its dot: 1.0e-07. A whole form past
        // the 64-bit integers (1.8446770443709552e19 is written 18446770443709550592) would
        // read as 0 as well and gets one too; within them it reads as the same integer.
        const std::string_view text(buf, static_cast<size_t>(r.ptr - buf));
        // A form that already has its dot, such as 1.5e-07, is written unchanged.
        if (text.find('.') == std::string_view::npos) {
            const auto e = text.find('e');
            if (e != std::string_view::npos) {
                out.append(text.substr(0, e)).append(".0").append(text.substr(e));
                return;
            }
            // Both limits are powers of two and exact as floating values. -2^63 itself still fits
            // the signed type, hence the strict comparison below and the inclusive one above.
            // Within the limits 3.0 is written as 3, so it keeps its value but comes back as an
            // integer kind.
            if (n >= 0x1p64 || n < -0x1p63) {
                out.append(text).append(".0");
                return;
            }
        }
    }
    out.append(buf, r.ptr);
}

// Recurses once for each nesting level; a graph from Read stays within kMaxDepth levels. The
// switch has no default, so a new Kind needs its own case or nothing is written for it, which
// would leave a gap after a comma or colon.
void Write(std::string& out, const VJsonValue& v, bool unicodeStr) {
    using K = VJsonValue::Kind;
    switch (v.kind()) {
        case K::Null:
            out.append("null");
            return;
        case K::Bool:
            out.append(*v.GetIf<bool>() ? "true" : "false");
            return;
        case K::Int32:
            WriteNumber(out, *v.GetIf<int32_t>());
            return;
        case K::Int64:
            WriteNumber(out, *v.GetIf<int64_t>());
            return;
        case K::UInt64:
            WriteNumber(out, *v.GetIf<uint64_t>());
            return;
        case K::Float:
            // Kept apart from Double so that the shortest form is found at float precision: 0.1f
            // is written as 0.1, where widening it first would give 0.10000000149011612.
            WriteNumber(out, *v.GetIf<float>());
            return;
        case K::Double:
            WriteNumber(out, *v.GetIf<double>());
            return;
        case K::String:
            WriteString(out, *v.GetString(), unicodeStr);
            return;
        case K::List: {
            out.push_back('[');
            bool first = true;
            for (const auto& item : *v.GetList()) {
                if (!first) out.push_back(',');
                first = false;
                Write(out, item, unicodeStr);
            }
            out.push_back(']');
            return;
        }
        case K::Map: {
            out.push_back('{');
            bool first = true;
            for (const auto& [key, item] : *v.GetMap()) {
                if (!first) out.push_back(',');
                first = false;
                WriteString(out, key, unicodeStr);
                out.push_back(':');
                Write(out, item, unicodeStr);
            }
            out.push_back('}');
            return;
        }
    }
}

}  // namespace

Result<VJsonValue> VJsonText::Read(std::string_view json) {
    // Tells a view without data from an empty text: the first gives null, while "" goes to the
    // parser and fails.
    if (json.data() == nullptr) return VJsonValue();
    Parser parser(json);
    VJsonValue value = parser.ParseValue();
    // Must come after the parse and before the value is used, because a failed read also yields a
    // value, usually null, that looks like a valid one.
    if (const char* why = parser.failure()) return Result<VJsonValue>::Fail(kReadFailed, why);
    return value;
}

// An empty optional means failure only; the text null gives a filled optional that holds a null
// value. *error is left untouched on success.
std::optional<VJsonValue> VJsonText::Deserialize(std::string_view json, std::string* error) {
    auto read = Read(json);
    if (read) return std::move(read).value();
    if (error) *error = read.message();
    return std::nullopt;
}

std::string VJsonText::Serialize(const VJsonValue& value) {
    std::string out;
    // The switch is loaded once and handed down, so one text keeps one style even if another
    // thread flips the switch meanwhile.
    Write(out, value, UnicodeStr());
    return out;
}

// --- typed getters ------------------------------------------------------------------------

namespace {

// Folds a null map, an empty key and an absent key into one null pointer, which the getters turn
// into their default. A member whose value is JSON null is found, so OptInt gives 0 for it and not
// the default.
const VJsonValue* Lookup(const VJsonMap* o, std::string_view key) {
    if (!o || key.empty()) return nullptr;
    return o->Find(key);
}

// Stays inside this code: IntegerOrDefault passes on the message, not the code.
constexpr int kNotConvertible = 2;

template <class To>
Result<To> NotConvertible(const char* why) {
    return Result<To>::Fail(kNotConvertible, why);
}

// Converts or says why not, without throwing itself. Each branch checks the range before the cast,
// so nothing is cut down silently to a narrower type.
template <class To>
Result<To> ToInteger(const VJsonValue& v) {
    using K = VJsonValue::Kind;
    auto fromDouble = [](double d) -> Result<To> {
        // Rounding comes before the range test: 2.5 gives 2 and 3.5 gives 4, and for 16 bits
        // 32767.4 is accepted as 32767 while 32767.5 becomes 32768 and is refused.
        double r = std::nearbyint(d);  // the default rounding mode: halves to even
        // The upper limit is written as minus the minimum, with >=, because the 64-bit maximum
        // 2^63-1 has no exact double and would round up to 2^63. The minimum is a power of two and
        // exact for each width.
        if (!std::isfinite(r) || r < static_cast<double>(std::numeric_limits<To>::min()) ||
            r >= -static_cast<double>(std::numeric_limits<To>::min())) {
            return NotConvertible<To>("json number out of range");
        }
        return static_cast<To>(r);
    };
    auto fromInt = [](auto n) -> Result<To> {
        using N = decltype(n);
        // Signed values are compared as int64_t and unsigned ones as uint64_t, so no comparison
        // mixes signs; an unsigned value needs no lower limit.
        if constexpr (std::is_signed_v<N>) {
            if (n < static_cast<int64_t>(std::numeric_limits<To>::min()) ||
                n > static_cast<int64_t>(std::numeric_limits<To>::max())) {
                return NotConvertible<To>("json integer out of range");
            }
        } else if (n > static_cast<uint64_t>(std::numeric_limits<To>::max())) {
            return NotConvertible<To>("json integer out of range");
        }
        return static_cast<To>(n);
    };
    switch (v.kind()) {
        case K::Null:
            return To{0};
        case K::Bool:
            return static_cast<To>(*v.GetIf<bool>() ? 1 : 0);
        case K::Int32:
            return fromInt(*v.GetIf<int32_t>());
        case K::Int64:
            return fromInt(*v.GetIf<int64_t>());
        case K::UInt64:
            return fromInt(*v.GetIf<uint64_t>());
        case K::Float:
            return fromDouble(*v.GetIf<float>());
        case K::Double:
            return fromDouble(*v.GetIf<double>());
        case K::String: {
            std::string_view s = *v.GetString();
            auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
            while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
            while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
            // from_chars does not accept a leading plus, so it is removed first: " +42 " gives 42.
            if (!s.empty() && s.front() == '+') s.remove_prefix(1);
            To n{};
            auto r = std::from_chars(s.data(), s.data() + s.size(), n);
            // The whole text must be used up. "4.0" is refused because the parse stops at the dot,
            // although the number 4.0 converts to 4; an empty or blank text is refused as well.
            if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) {
                return NotConvertible<To>("json text is not an integer in range");
            }
            return n;
        }
        default:
            return NotConvertible<To>("json value is not convertible to an integer");
    }
}

// The getters' shape: a value that does not convert raises VJsonException.
template <class To>
To IntegerOrDefault(const VJsonMap* o, std::string_view key, To def) {
    // The default answers only for a member that is not there. One that is there but does not
    // convert throws, so the default never hides bad data.
    const VJsonValue* v = Lookup(o, key);
    if (!v) return def;
    auto n = ToInteger<To>(*v);
    if (!n) throw VJsonException(n.message());
    return *n;
}

}  // namespace

// The result points into o and is not owned by the caller; it is good only while that map lives
// unchanged. Unlike the integer getters, this one treats a null member as absent.
const VJsonMap* VJsonTextUtil::OptObj(const VJsonMap* o, std::string_view key) {
    const VJsonValue* v = Lookup(o, key);
    if (!v || v->IsNull()) return nullptr;
    if (const VJsonMap* m = v->GetMap()) return m;
    throw VJsonException("json value of '" + std::string(key) + "' is not an object");
}

int32_t VJsonTextUtil::OptInt(const VJsonMap* o, std::string_view key, int32_t def) {
    // The type of def selects the target type and with it the range: a member of 40000 is returned
    // here but raises in OptInt16.
    return IntegerOrDefault(o, key, def);
}

int16_t VJsonTextUtil::OptInt16(const VJsonMap* o, std::string_view key, int16_t def) {
    return IntegerOrDefault(o, key, def);
}

int64_t VJsonTextUtil::OptInt64(const VJsonMap* o, std::string_view key, int64_t def) {
    return IntegerOrDefault(o, key, def);
}

// Strings come back without quotation marks or escapes, while lists and maps come back as JSON
// text. Numbers take the writer's form, so 3.0 gives 3. Escaping of other characters is fixed to
// off here, whatever the UnicodeStr switch says.
std::string VJsonTextUtil::TextOf(const VJsonValue& v) {
    using K = VJsonValue::Kind;
    switch (v.kind()) {
        case K::Null:
            return {};
        case K::Bool:
            // Differs from the writer's true and false, so booleans must not fall through to
            // Write; inside a list or map they do keep the JSON spelling.
            return *v.GetIf<bool>() ? "True" : "False";
        case K::String:
            return *v.GetString();
        case K::List:
        case K::Map: {
            std::string out;
            Write(out, v, false);
            return out;
        }
        default: {
            std::string out;
            Write(out, v, false);
            return out;
        }
    }
}

std::string VJsonTextUtil::OptString(const VJsonMap* o, std::string_view key,
                                     const std::string& def) {
    const VJsonValue* v = Lookup(o, key);
    // A null member gives "" and not def, since Lookup finds it.
    return v ? TextOf(*v) : def;
}

namespace {
// One body for the ordered and the unordered map. The key is copied into a std::string because
// find on these maps takes their key type. An empty key gives the default even if the map holds an
// entry under it.
template <class M>
std::string OptText(const M* o, std::string_view key, const std::string& def) {
    if (!o || key.empty()) return def;
    auto it = o->find(std::string(key));
    return it == o->end() ? def : it->second;
}
}  // namespace

std::string VJsonTextUtil::OptString(const std::map<std::string, std::string>* o,
                                     std::string_view key, const std::string& def) {
    return OptText(o, key, def);
}

std::string VJsonTextUtil::OptString(const std::unordered_map<std::string, std::string>* o,
                                     std::string_view key, const std::string& def) {
    return OptText(o, key, def);
}

}  // namespace vorn::chat
