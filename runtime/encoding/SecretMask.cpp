#include "runtime/encoding/SecretMask.h"

#include <algorithm>
#include <cstdint>

namespace vorn::runtime {
namespace {

// One pass over the text in which each byte is looked at a bounded number of times, so
// masking stays linear in the line's length whatever the line holds (no pattern that can
// backtrack, no limit that gives up).
//
// Quotes come at escape levels: a plain quote is level 0, \" (a quote inside a JSON string)
// level 1, \\\" (inside a string inside a string) level 2, and so on: a quote preceded by r
// backslashes is at the level given by the number of low one bits of r, and the backslashes
// above the level's own 2^level - 1 escape backslashes of the text itself.

constexpr int kMaxLevel = 8;
// Names are judged by their end, so only that much of a long one is kept.
constexpr size_t kNameTail = 64;

bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t';
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EndsWith(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// The end of a name, lower case, with the character before it ('\0' at the start).
class NameTail {
public:
    void Add(char c) {
        if (tail_.size() == kNameTail) {
            before_ = tail_.front();
            tail_.erase(0, 1);
        }
        tail_.push_back(Lower(c));
    }
    bool empty() const { return tail_.empty(); }

    // The names whose values are secrets: anything ending in token or in one of the key, code
    // and secret words (actToken, access_token, X-Api-Key, accessKeySecret), a signature (sign,
    // x-sign, signature; not design), and the authorisation header.
    bool IsSecret() const {
        std::string plain;  // without separators: api-key, api_key and apikey are one name
        for (char c : tail_)
            if (c != '-' && c != '_') plain.push_back(c);
        if (EndsWith(plain, "token") || EndsWith(plain, "authorization")) return true;
        for (std::string_view word : {"productkey", "appkey", "apikey", "secretkey", "privatekey",
                                      "authcode", "secret", "password", "passwd"})
            if (EndsWith(plain, word)) return true;
        for (std::string_view word : {"sign", "signature"}) {
            if (!EndsWith(tail_, word)) continue;
            char prior =
                tail_.size() > word.size() ? tail_[tail_.size() - word.size() - 1] : before_;
            if (prior == '\0' || prior == '-' || prior == '_') return true;
        }
        return false;
    }
    bool IsAuthorization() const { return EndsWith(tail_, "authorization"); }

private:
    std::string tail_;
    char before_ = '\0';
};

class Masker {
public:
    explicit Masker(std::string_view t) : t_(t) { out_.reserve(t.size() + 8); }

    std::string Run() {
        while (i_ < t_.size()) {
            const char c = t_[i_];
            if (IsNameChar(c) && (i_ == 0 || !IsNameChar(t_[i_ - 1])))
                BareName();
            else if (c == '"' || c == '\\' || c == '\'')
                Quoted();
            else
                out_.push_back(t_[i_++]);
        }
        return std::move(out_);
    }

private:
    struct Quote {
        size_t start = 0;   // where the quote's own characters begin
        size_t length = 0;  // 0: no quote
        int level = 0;      // -1: a single quote
    };

    // The quote at or after `at` within the backslash run that starts there: the run's first
    // backslashes may belong to the text. `runEnd` is where the run stopped.
    Quote QuoteAt(size_t at, size_t& runEnd) const {
        runEnd = at;
        if (at >= t_.size()) return {};
        if (t_[at] == '\'') {
            runEnd = at + 1;
            return {at, 1, -1};
        }
        size_t j = at;
        while (j < t_.size() && t_[j] == '\\') ++j;
        runEnd = j;
        if (j >= t_.size() || t_[j] != '"') return {};
        return QuoteEndingAt(j, j - at);
    }

    // The quote whose double quote is at j, preceded by `run` backslashes.
    static Quote QuoteEndingAt(size_t j, size_t run) {
        int level = 0;
        for (size_t r = run; r & 1; r >>= 1) ++level;
        if (level > kMaxLevel) return {};
        const size_t own = (size_t{1} << level) - 1;
        return {j - own, own + 1, level};
    }

    // The quote that closes a string of `level` whose content starts at `from`; no quote when
    // the string never closes.
    Quote Closing(size_t from, int level) const {
        if (level < 0) {
            size_t j = t_.find('\'', from);
            if (j == std::string_view::npos) return {};
            return {j, 1, -1};
        }
        size_t run = 0;
        for (size_t j = from; j < t_.size(); ++j) {
            if (t_[j] == '\\') {
                ++run;
                continue;
            }
            if (t_[j] == '"') {
                Quote q = QuoteEndingAt(j, run);
                if (q.length && q.level == level) return q;
            }
            run = 0;
        }
        return {};
    }

    size_t SkipSpace(size_t j) const {
        while (j < t_.size() && IsSpace(t_[j])) ++j;
        return j;
    }

    bool SeparatorAt(size_t j) const { return j < t_.size() && (t_[j] == ':' || t_[j] == '='); }

    // A bare name: its value is masked when a separator follows it.
    void BareName() {
        NameTail name;
        size_t end = i_;
        while (end < t_.size() && IsNameChar(t_[end])) name.Add(t_[end++]);
        size_t sep = SkipSpace(end);
        if (SeparatorAt(sep) && name.IsSecret()) {
            out_.append(t_.substr(i_, sep + 1 - i_));
            i_ = sep + 1;
            Value(0, name.IsAuthorization());
            return;
        }
        out_.append(t_.substr(i_, end - i_));
        i_ = end;
    }

    // A quoted name ("token", \"token\", 'token', with \u escapes of its own level): its value
    // is masked when a separator follows it. Anything else quoted is read on as usual, byte by
    // byte; a name's look-ahead stops at the first byte that is not part of a name, so no byte
    // is looked at by more than one of them.
    void Quoted() {
        size_t runEnd;
        Quote open = QuoteAt(i_, runEnd);
        if (!open.length) {
            out_.append(t_.substr(i_, runEnd - i_));  // backslashes before no quote
            i_ = std::max(runEnd, i_ + 1);
            return;
        }
        out_.append(t_.substr(i_, open.start - i_));  // backslashes of the text
        i_ = open.start;
        NameTail name;
        size_t j = open.start + open.length;
        const size_t escape = open.level < 0 ? 0 : size_t{1} << open.level;  // one backslash
        bool closed = false;
        while (j < t_.size()) {
            if (IsNameChar(t_[j])) {
                name.Add(t_[j++]);
                continue;
            }
            size_t run = 0;
            while (j + run < t_.size() && t_[j + run] == '\\' && run <= escape) ++run;
            if (open.level < 0 ? t_[j] == '\'' : j + run < t_.size() && t_[j + run] == '"') {
                Quote q = open.level < 0 ? Quote{j, 1, -1} : QuoteEndingAt(j + run, run);
                closed = q.length && q.level == open.level && q.start == j;
                if (closed) j += q.length;
                break;
            }
            // \u0074 at the name's level stands for a name character.
            char decoded = 0;
            if (open.level >= 0 && run == escape && j + run + 5 <= t_.size() && t_[j + run] == 'u')
                decoded = HexChar(t_.substr(j + run + 1, 4));
            if (!decoded) break;
            name.Add(decoded);
            j += run + 5;
        }
        if (closed && !name.empty()) {
            size_t sep = SkipSpace(j);
            if (SeparatorAt(sep) && name.IsSecret()) {
                out_.append(t_.substr(i_, sep + 1 - i_));
                i_ = sep + 1;
                Value(std::max(open.level, 0), name.IsAuthorization());
                return;
            }
        }
        out_.append(t_.substr(i_, open.length));
        i_ += open.length;
    }

    // The ASCII name character four hex digits stand for, or '\0'.
    static char HexChar(std::string_view hex) {
        unsigned value = 0;
        for (char h : hex) {
            h = Lower(h);
            int digit = h >= '0' && h <= '9' ? h - '0' : h >= 'a' && h <= 'f' ? h - 'a' + 10 : -1;
            if (digit < 0) return '\0';
            value = value * 16 + static_cast<unsigned>(digit);
        }
        return value < 0x80 && IsNameChar(static_cast<char>(value)) ? static_cast<char>(value)
                                                                    : '\0';
    }

    // The value after a secret name's separator; its quotes are at `level` or deeper.
    void Value(int level, bool authorization) {
        size_t v = SkipSpace(i_);
        out_.append(t_.substr(i_, v - i_));
        i_ = v;
        if (i_ >= t_.size()) return;
        size_t runEnd;
        Quote q = QuoteAt(i_, runEnd);
        if (q.length && q.start == i_ && (q.level < 0 || q.level >= level)) {
            // A string: its content goes, escapes and all; one never closed takes the rest.
            out_.append(t_.substr(i_, q.length));
            out_.append(SecretMask::kMask);
            Quote close = Closing(i_ + q.length, q.level);
            if (!close.length) {
                i_ = t_.size();
                return;
            }
            out_.append(t_.substr(close.start, close.length));
            i_ = close.start + close.length;
            return;
        }
        if (t_[i_] == '{' || t_[i_] == '[') return Structure(level);
        if (authorization) {
            // A header value: its scheme stays (Bearer, Basic, Digest...), the rest of the
            // line goes, quoted parameters and all.
            size_t word = i_;
            while (word < t_.size() && IsNameChar(t_[word])) ++word;
            if (word > i_ && word < t_.size() && IsSpace(t_[word])) {
                size_t rest = SkipSpace(word);
                out_.append(t_.substr(i_, rest - i_));
                i_ = rest;
            }
            return MaskUntil([](char c) { return c == '\n' || c == '\r'; });
        }
        MaskUntil([](char c) {
            return IsSpace(c) || c == '\n' || c == '\r' || c == ',' || c == ';' || c == '&' ||
                   c == '}' || c == ']' || c == ')' || c == '"' || c == '\'' || c == '\\';
        });
    }

    template <class Stop>
    void MaskUntil(Stop stop) {
        size_t end = i_;
        while (end < t_.size() && !stop(t_[end])) ++end;
        if (end > i_) out_.append(SecretMask::kMask);
        i_ = end;
    }

    // An object or array value: all of it goes, up to its balancing bracket (brackets inside
    // its strings do not count), or to the end of the text.
    void Structure(int level) {
        size_t depth = 0;
        size_t j = i_;
        size_t run = 0;
        bool inString = false;
        for (; j < t_.size(); ++j) {
            const char c = t_[j];
            if (c == '\\') {
                ++run;
                continue;
            }
            if (c == '"') {
                Quote q = QuoteEndingAt(j, run);
                if (q.length && q.level == level) inString = !inString;
            } else if (!inString && (c == '{' || c == '[')) {
                ++depth;
            } else if (!inString && (c == '}' || c == ']') && --depth == 0) {
                ++j;
                break;
            }
            run = 0;
        }
        out_.append(SecretMask::kMask);
        i_ = j;
    }

    std::string_view t_;
    size_t i_ = 0;
    std::string out_;
};

}  // namespace

std::string SecretMask::Scrub(std::string_view text) {
    try {
        return Masker(text).Run();
    } catch (...) {
        // Fail closed: a line that cannot be masked is not shown at all.
        return std::string(kUnmaskable);
    }
}

}  // namespace vorn::runtime
