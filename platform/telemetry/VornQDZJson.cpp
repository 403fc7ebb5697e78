/*
 * Stores attributes in insertion order and converts them to and from JSON text. QDZObject pairs
 * its entry sequence with a key index, and the two must change together. Write walks a value
 * recursively and appends to one string, with text outside printable ASCII escaped. Parser is a
 * lenient recursive-descent reader: one cursor moves forward through the text, and a broken nested
 * container becomes null while a broken top object gives no result. Dates travel as strings of a
 * fixed shape, so a string of that shape reads back as a date.
 */
#include "platform/telemetry/VornQDZJson.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "runtime/common/NumberPatternFormat.h"
#include "runtime/encoding/Utf16.h"
#include "runtime/encoding/Utf8.h"

namespace vorn::platform {

// Going through Set makes a repeated key keep its first place and take the last value: a=1, b=2,
// a=3 gives a=3, b=2.
QDZObject::QDZObject(std::initializer_list<Entry> entries) {
    for (auto& e : entries) Set(e.first, e.second);
}

void QDZObject::Set(const std::string& key, QDZValue value) {
    size_t at = positions_.Find(entries_, key);
    if (at != runtime::KeyPositions::npos) {
        entries_[at].second = std::move(value);
        return;
    }
    entries_.emplace_back(key, std::move(value));
    // The index is told after the entry is in place, since it works from the entries themselves.
    positions_.Appended(entries_);
}

// The pointer leads into the entries, so adding or erasing a member can invalidate it.
const QDZValue* QDZObject::Find(const std::string& key) const {
    size_t at = positions_.Find(entries_, key);
    return at == runtime::KeyPositions::npos ? nullptr : &entries_[at].second;
}

bool QDZObject::Erase(const std::string& key) {
    size_t at = positions_.Find(entries_, key);
    if (at == runtime::KeyPositions::npos) return false;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
    // Erasing moves the later entries down by one, so their indexed positions are stale: removing
    // entry 1 of 4 turns 2 and 3 into 1 and 2.
    positions_.Rebuild(entries_);
    return true;
}

// Order counts: the same members inserted in another order compare unequal.
bool QDZObject::operator==(const QDZObject& other) const {
    return entries_ == other.entries_;
}

namespace {

// --- writing ------------------------------------------------------------------------------

// Decodes one UTF-8 sequence at s[i]; bad bytes read as U+FFFD, one byte each.
char32_t DecodeUtf8(std::string_view s, size_t& i) {
    char32_t cp = 0xFFFD;
    size_t len = runtime::Utf8::Decode(s, i, cp);
    // A bad byte has length 0 and must still advance the cursor, or the loop in WriteString would
    // not end.
    i += len ? len : 1;
    return cp;
}

void AppendUnit(std::string& out, char16_t u) {
    switch (u) {
        case '"':
            out += "\\\"";
            return;
        case '\\':
            out += "\\\\";
            return;
        case '\b':
            out += "\\b";
            return;
        case '\f':
            out += "\\f";
            return;
        case '\n':
            out += "\\n";
            return;
        case '\r':
            out += "\\r";
            return;
        case '\t':
            out += "\\t";
            return;
        default:
            break;
    }
    // '~' (126) is written as it is, while 127 and the remaining control characters are escaped.
    if (u >= 32 && u <= 126) {
        out += static_cast<char>(u);
    } else {
        runtime::Utf16::AppendEscape(out, u, false);
    }
}

// A code point above U+FFFF is written as two units: U+1F600 becomes D83D and DE00.
void AppendCodePoint(std::string& out, char32_t cp) {
    runtime::Utf16::ForEachUnit(cp, [&](char16_t unit) { AppendUnit(out, unit); });
}

void WriteString(std::string& out, std::string_view s) {
    out += '"';
    for (size_t i = 0; i < s.size();) AppendCodePoint(out, DecodeUtf8(s, i));
    out += '"';
}

// The zero-padded widths must match the shape ParseDate expects, as in "2024-03-05 07:08:09.004".
std::string FormatDate(const QDZDateTime& t) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second, t.millisecond);
    return buf;
}

// Picks the branch by the exact type held. A type added to the variant needs its own branch here,
// since an unmatched one writes nothing.
void Write(std::string& out, const QDZValue& value) {
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                out += "null";
            } else if constexpr (std::is_same_v<T, std::string>) {
                WriteString(out, v);
            } else if constexpr (std::is_same_v<T, bool>) {
                out += v ? "true" : "false";
            } else if constexpr (std::is_same_v<T, QDZChar>) {
                // A character is written as a one-character string, so it reads back as a string.
                out += '"';
                AppendCodePoint(out, v.value);
                out += '"';
            } else if constexpr (std::is_same_v<T, float>) {
                out += runtime::NumberPatternFormat::ToString(v);
            } else if constexpr (std::is_same_v<T, double>) {
                out += runtime::NumberPatternFormat::ToString(v);
            } else if constexpr (std::is_same_v<T, int64_t> || std::is_same_v<T, uint64_t>) {
                out += std::to_string(v);
            } else if constexpr (std::is_same_v<T, QDZDateTime>) {
                WriteString(out, FormatDate(v));
            } else if constexpr (std::is_same_v<T, QDZList>) {
                out += '[';
                bool first = true;
                for (auto& item : v) {
                    if (!first) out += ',';
                    first = false;
                    Write(out, item);
                }
                out += ']';
            } else if constexpr (std::is_same_v<T, QDZObject>) {
                out += '{';
                bool first = true;
                for (auto& [k, item] : v) {
                    if (!first) out += ',';
                    first = false;
                    WriteString(out, k);
                    out += ':';
                    Write(out, item);
                }
                out += '}';
            }
        },
        value.variant());
}

// --- reading ------------------------------------------------------------------------------

constexpr int kMaxDepth = 256;  // deeper input gives nothing rather than exhausting the stack

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// strchr also matches the terminating zero of its list, so a NUL character ends a word too.
bool IsWordBreak(char c) {
    return IsSpace(c) || std::strchr("{}[],:\"", c) != nullptr;
}

// The month is checked before it indexes the table. February 29 passes in 2024 and 2000 but not in
// 2023 or 1900.
bool DaysOk(int y, int m, int d) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12 || d < 1) return false;
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= kDays[m - 1] + (m == 2 && leap ? 1 : 0);
}

// "yyyy-MM-dd HH:mm:ss.fff" exactly.
std::optional<QDZDateTime> ParseDate(const std::string& s) {
    static constexpr char kShape[] = "dddd-dd-dd dd:dd:dd.ddd";
    // The size check comes first so that the loop can index both texts with the same i; the 1
    // removed is the terminator.
    if (s.size() != sizeof kShape - 1) return std::nullopt;
    for (size_t i = 0; i < s.size(); ++i) {
        bool digit = s[i] >= '0' && s[i] <= '9';
        if (kShape[i] == 'd' ? !digit : s[i] != kShape[i]) return std::nullopt;
    }
    // stoi cannot fail here: the loop has proved these positions to be digits, four at most.
    auto num = [&](size_t at, size_t n) { return std::stoi(s.substr(at, n)); };
    QDZDateTime t{num(0, 4), num(5, 2), num(8, 2), num(11, 2), num(14, 2), num(17, 2), num(20, 3)};
    // Milliseconds need no check, since three digits cannot exceed 999. Year 0000 and second 60
    // are refused.
    if (t.year < 1 || !DaysOk(t.year, t.month, t.day) || t.hour > 23 || t.minute > 59 ||
        t.second > 59)
        return std::nullopt;
    return t;
}

// Reads from a view, so the text must outlive the parser. Methods share the cursor i_, and each
// leaves it just past what it consumed.
class Parser {
public:
    explicit Parser(std::string_view s) : s_(s) {}

    std::optional<QDZObject> Top() {
        // The first character is skipped whatever it is, so text with a leading space fails at the
        // brace that follows. Text after the closing brace is not read.
        if (i_ < s_.size()) ++i_;  // the opening brace, taken unseen
        auto o = ParseObject(0);
        if (tooDeep_) return std::nullopt;
        return o;
    }

private:
    enum class Tok {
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
        Null
    };

    bool End() const { return i_ >= s_.size(); }
    // Callers check End first; there is no bounds check here.
    char Peek() const { return s_[i_]; }

    std::string Word() {
        std::string w;
        while (!End() && !IsWordBreak(Peek())) w += s_[i_++];
        return w;
    }

    // Commas, closing brackets and bare words are consumed here. Opening brackets, quotes, colons
    // and the first character of a number stay at the cursor for the method that handles them.
    Tok Next() {
        while (!End() && IsSpace(Peek())) ++i_;
        if (End()) return Tok::None;
        switch (Peek()) {
            case '{':
                return Tok::CurlyOpen;
            case '}':
                ++i_;
                return Tok::CurlyClose;
            case '[':
                return Tok::SquaredOpen;
            case ']':
                ++i_;
                return Tok::SquaredClose;
            case ',':
                ++i_;
                return Tok::Comma;
            case '"':
                return Tok::String;
            case ':':
                return Tok::Colon;
            default:
                break;
        }
        char c = Peek();
        if (c == '-' || (c >= '0' && c <= '9')) return Tok::Number;
        // The word is already consumed, so an unknown one such as "nul" gives None, which ends the
        // enclosing container as broken.
        std::string w = Word();
        if (w == "false") return Tok::False;
        if (w == "true") return Tok::True;
        if (w == "null") return Tok::Null;
        return Tok::None;
    }

    // Starts after the opening brace, which the caller has taken. The top object has depth 0, so
    // depth 256 is still read and 257 sets the flag that unwinds all levels.
    std::optional<QDZObject> ParseObject(int depth) {
        if (depth > kMaxDepth) tooDeep_ = true;
        QDZObject table;
        for (;;) {
            if (tooDeep_) return std::nullopt;
            switch (Next()) {
                case Tok::None:
                    return std::nullopt;
                // Commas are merely skipped, so doubled and trailing ones are accepted:
                // {"a":1,,"b":2,} gives a and b.
                case Tok::Comma:
                    continue;
                case Tok::CurlyClose:
                    return table;
                case Tok::String: {
                    std::string name = ParseString();
                    if (Next() != Tok::Colon) return std::nullopt;
                    ++i_;  // the colon
                    // Through Set, a repeated name takes the last value.
                    table.Set(name, ParseValue(depth));
                    break;
                }
                default:
                    return std::nullopt;  // a member name must be a string
            }
        }
    }

    // Unlike ParseObject, this takes its own opening bracket.
    std::optional<QDZList> ParseArray(int depth) {
        if (depth > kMaxDepth) tooDeep_ = true;
        ++i_;  // [
        QDZList list;
        for (;;) {
            if (tooDeep_) return std::nullopt;
            Tok t = Next();
            switch (t) {
                case Tok::None:
                    return std::nullopt;
                case Tok::Comma:
                    continue;
                case Tok::SquaredClose:
                    return list;
                // A colon is never consumed as a value: taking it as one would read the
                // same colon for ever.
                case Tok::Colon:
                    return std::nullopt;
                default:
                    // The token is passed on rather than fetched again, because true, false and
                    // null were already consumed by Next.
                    list.push_back(ByToken(t, depth));
                    break;
            }
        }
    }

    QDZValue ParseValue(int depth) { return ByToken(Next(), depth); }

    QDZValue ByToken(Tok t, int depth) {
        switch (t) {
            case Tok::String: {
                std::string s = ParseString();
                // A string that is date-shaped but no real date, such as "2024-02-30
                // 00:00:00.000", stays a string.
                if (auto d = ParseDate(s)) return *d;
                return s;
            }
            case Tok::Number:
                return ParseNumber();
            case Tok::CurlyOpen: {
                ++i_;  // {
                auto o = ParseObject(depth + 1);
                // A broken nested object becomes null, and the parent goes on from where the
                // cursor stopped.
                return o ? QDZValue(std::move(*o)) : QDZValue();
            }
            case Tok::SquaredOpen: {
                auto l = ParseArray(depth + 1);
                return l ? QDZValue(std::move(*l)) : QDZValue();
            }
            case Tok::True:
                return true;
            case Tok::False:
                return false;
            // A missing value becomes null: in {"a":,"b":1} the comma is taken as a's token and b
            // is still read.
            default:
                return {};
        }
    }

    // Unterminated text is returned as far as it was read. Unescaped bytes are copied unchanged,
    // with no UTF-8 check.
    std::string ParseString() {
        std::string out;
        char16_t high = 0;  // a high surrogate waiting for its low half
        // Called before other text is appended, so that a high half without its partner leaves
        // U+FFFD in its proper place. Zero can mean "none waiting" because no surrogate is zero.
        auto flushHigh = [&] {
            if (high) runtime::Utf8::Append(out, 0xFFFD);
            high = 0;
        };
        ++i_;  // opening quote
        while (!End()) {
            char c = s_[i_++];
            if (c == '"') break;
            if (c != '\\') {
                flushHigh();
                out += c;
                continue;
            }
            if (End()) break;
            char e = s_[i_++];
            switch (e) {
                case '"':
                case '\\':
                case '/':
                    flushHigh();
                    out += e;
                    break;
                case 'b':
                    flushHigh();
                    out += '\b';
                    break;
                case 'f':
                    flushHigh();
                    out += '\f';
                    break;
                case 'n':
                    flushHigh();
                    out += '\n';
                    break;
                case 'r':
                    flushHigh();
                    out += '\r';
                    break;
                case 't':
                    flushHigh();
                    out += '\t';
                    break;
                case 'u': {
                    auto digits = runtime::Utf16::ReadHex4(s_, i_);
                    if (!digits) break;  // a broken escape is dropped
                    i_ += 4;
                    const char16_t unit = *digits;
                    if (runtime::Utf16::IsHighSurrogate(unit)) {
                        // With two high halves in a row, the first becomes U+FFFD and the second
                        // waits.
                        flushHigh();
                        high = unit;
                    } else if (runtime::Utf16::IsLowSurrogate(unit)) {
                        if (high) {
                            // The halves D83D and DE00 join into U+1F600, appended as one UTF-8
                            // sequence.
                            runtime::Utf8::Append(out, runtime::Utf16::Combine(high, unit));
                            high = 0;
                        } else {
                            runtime::Utf8::Append(out, 0xFFFD);
                        }
                    } else {
                        flushHigh();
                        runtime::Utf8::Append(out, unit);
                    }
                    break;
                }
                default:
                    break;  // other escaped characters are dropped
            }
        }
        // Covers a high half that was the last thing in the string.
        flushHigh();
        return out;
    }

    // A decimal point selects the type: 12 gives an integer and 1.5 a double.
    QDZValue ParseNumber() {
        std::string w = Word();
        if (w.find('.') == std::string::npos) {
            int64_t v = 0;
            auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
            // The whole word must be a number in range; "12abc" and 9223372036854775808 both give
            // 0.
            if (ec != std::errc() || p != w.data() + w.size()) v = 0;
            return v;
        }
        double d = 0;
        auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), d);
        if (ec != std::errc() || p != w.data() + w.size()) d = 0;
        return d;
    }

    std::string_view s_;
    size_t i_ = 0;
    bool tooDeep_ = false;  // once set, every level gives up
};

}  // namespace

// Accepts a bare value as well as an object, since Write handles either at the top.
std::string VornQDZJson::Serialize(const QDZValue& value) {
    std::string out;
    Write(out, value);
    return out;
}

std::optional<QDZObject> VornQDZJson::Deserialize(std::string_view text) {
    return Parser(text).Top();
}

}  // namespace vorn::platform
