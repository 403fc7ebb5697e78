/*
 * Reads dates and times from text in two ways, both ending in the fields' own validity check.
 * Parse guesses among a few common forms from the first number and the character after it, handing
 * any time part to ParseTime. ParseExact walks a format and the text side by side, one run of
 * equal format characters at a time. Both move a position forward through the text without backing
 * up, and a mismatch at any step gives nothing rather than a partial result.
 */
#include "chat/foundation/utils/DateTextParser.h"

#include <cctype>
#include <string>

namespace vorn::chat {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads minDigits..maxDigits digits at pos.
bool ReadNumber(std::string_view s, size_t& pos, int minDigits, int maxDigits, int& out) {
    // Reading stops at maxDigits and leaves further digits for the caller: "2024" with a maximum
    // of 2 gives 20 and leaves "24".
    int n = 0, count = 0;
    while (pos < s.size() && count < maxDigits && IsDigit(s[pos])) {
        n = n * 10 + (s[pos] - '0');
        ++pos;
        ++count;
    }
    // On failure out is untouched, but pos may already have moved past some digits, so callers
    // give up instead of trying another form from there.
    if (count < minDigits) return false;
    out = n;
    return true;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // tolower is undefined for negative values other than EOF, and a plain char can be
        // negative for non-ASCII bytes, hence the casts.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

void SkipBlanks(std::string_view s, size_t& pos) {
    while (pos < s.size() && s[pos] == ' ') ++pos;
}

// "H:mm[:ss[.f...]] [AM|PM] [Z|+hh:mm|-hh:mm]" from pos to the end.
bool ParseTime(std::string_view s, size_t pos, DateTimeFields& t) {
    // Fills just the time fields and leaves the date as the caller set it. Minute and second
    // ranges are not checked here; Parse calls IsValid afterwards. On failure t may be half
    // filled, and Parse then drops it.
    if (!ReadNumber(s, pos, 1, 2, t.hour)) return false;
    if (pos >= s.size() || s[pos] != ':') return false;
    ++pos;
    if (!ReadNumber(s, pos, 2, 2, t.minute)) return false;
    t.second = 0;
    t.millisecond = 0;
    if (pos < s.size() && s[pos] == ':') {
        ++pos;
        if (!ReadNumber(s, pos, 2, 2, t.second)) return false;
        if (pos < s.size() && s[pos] == '.') {
            ++pos;
            int digits = 0, ms = 0;
            while (pos < s.size() && IsDigit(s[pos])) {
                // Only the first three digits count and the rest are cut off, not rounded: ".1239"
                // gives 123. Shorter fractions are scaled up below, so ".5" becomes 5, then 50,
                // then 500.
                if (digits < 3) ms = ms * 10 + (s[pos] - '0');
                ++digits;
                ++pos;
            }
            if (digits == 0 || digits > 7) return false;
            for (int d = digits; d < 3; ++d) ms *= 10;
            t.millisecond = ms;
        }
    }
    SkipBlanks(s, pos);
    if (pos + 2 <= s.size() &&
        (EqualsIgnoreCase(s.substr(pos, 2), "AM") || EqualsIgnoreCase(s.substr(pos, 2), "PM"))) {
        bool pm = EqualsIgnoreCase(s.substr(pos, 2), "PM");
        // With a designator the hour must be on the 12-hour clock. The remainder maps 12 to 0
        // before PM adds 12: 12 AM is 0, 12 PM is 12 and 3 PM is 15.
        if (t.hour < 1 || t.hour > 12) return false;
        t.hour = t.hour % 12 + (pm ? 12 : 0);
        pos += 2;
        SkipBlanks(s, pos);
    }
    if (pos < s.size() && (s[pos] == 'Z' || s[pos] == 'z')) {
        ++pos;
    } else if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
        ++pos;
        // The offset is read to check its form, and its values are then dropped. The colon is
        // optional, so "+08:00" and "+0800" both pass.
        int oh, om;
        if (!ReadNumber(s, pos, 2, 2, oh) || oh > 14) return false;
        if (pos < s.size() && s[pos] == ':') ++pos;
        if (!ReadNumber(s, pos, 2, 2, om) || om > 59) return false;
    }
    // Leftover text refuses the whole time, so "10:30x" fails.
    return pos == s.size();
}

}  // namespace

std::optional<DateTimeFields> DateTextParser::Parse(std::string_view s,
                                                    const DateTimeFields& today) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    if (s.empty()) return std::nullopt;
    DateTimeFields t;
    size_t pos = 0;
    int a, b, c;
    // At most four digits are taken, so in "20240105" the next character is a digit instead of a
    // separator and the text is refused.
    if (!ReadNumber(s, pos, 1, 4, a)) return std::nullopt;
    if (pos < s.size() && s[pos] == ':') {
        // A time alone.
        t = today;
        // ParseTime starts again from 0 because it reads the hour itself, and it resets seconds
        // and milliseconds, so "9:05" keeps nothing of the time of day in today.
        if (!ParseTime(s, 0, t) || !t.IsValid()) return std::nullopt;
        return t;
    }
    // Reading began at 0, so pos is the number of digits in the first number, leading zeros
    // included.
    size_t firstLen = pos;
    if (pos >= s.size()) return std::nullopt;
    char sep = s[pos];
    if (sep != '-' && sep != '/' && sep != '.') return std::nullopt;
    ++pos;
    if (!ReadNumber(s, pos, 1, 2, b)) return std::nullopt;
    if (pos >= s.size() || s[pos] != sep) return std::nullopt;
    ++pos;
    if (!ReadNumber(s, pos, 1, 4, c)) return std::nullopt;
    // Four leading digits mean year first, with any of the three separators. Otherwise only
    // slashes with a third number of at least 1000 are accepted: "1/5/2024" is January 5, while
    // "1.5.2024" and "1/5/24" give nothing.
    if (firstLen == 4) {
        t.year = a;
        t.month = b;
        t.day = c;
    } else if (sep == '/' && c >= 1000) {
        t.month = a;  // month/day/year
        t.day = b;
        t.year = c;
    } else {
        return std::nullopt;
    }
    t.hour = t.minute = t.second = t.millisecond = 0;
    // A date alone means midnight. After a separator a time must follow, so "2024-1-5T" is
    // refused.
    if (pos < s.size()) {
        if (s[pos] != ' ' && s[pos] != 'T') return std::nullopt;
        ++pos;
        SkipBlanks(s, pos);
        if (!ParseTime(s, pos, t)) return std::nullopt;
    }
    if (!t.IsValid()) return std::nullopt;
    return t;
}

std::optional<DateTimeFields> DateTextParser::ParseExact(std::string_view s, std::string_view f) {
    if (f.empty()) return std::nullopt;
    DateTimeFields t;
    t.year = 1;  // the platform's default date for parts the format leaves out
    t.month = 1;
    t.day = 1;
    // The 12-hour value and the AM/PM mark are held aside, with -1 for not seen, because the
    // format may put the mark before or after the hour. They are combined after the loop.
    int hour12 = -1;
    int pm = -1;
    size_t pos = 0, i = 0;
    while (i < f.size()) {
        char c = f[i];
        // Counts equal characters from i, so "yyyy" is handled as one part of length 4.
        size_t run = 1;
        while (i + run < f.size() && f[i + run] == c) ++run;
        auto literal = [&](char ch) {
            if (pos >= s.size() || s[pos] != ch) return false;
            ++pos;
            return true;
        };
        bool ok = true;
        switch (c) {
            case 'y':
                if (run <= 2) {
                    int y = 0;
                    ok = ReadNumber(s, pos, run == 1 ? 1 : 2, 2, y);
                    if (ok) t.year = y < 50 ? 2000 + y : 1900 + y;  // two-digit years: 1950..2049
                } else {
                    // Three or more letters ask for exactly that many digits, so "yyyy" does not
                    // accept "24".
                    ok = ReadNumber(s, pos, static_cast<int>(run), static_cast<int>(run), t.year);
                }
                break;
            case 'M':
                if (run > 2) return std::nullopt;  // month names are not read
                // The run is the minimum and 2 the maximum: "M" takes "1" or "11", "MM" needs two
                // digits. Reading is greedy, so "Md" on "111" gives month 11 and day 1.
                ok = ReadNumber(s, pos, static_cast<int>(run), 2, t.month);
                break;
            case 'd':
                if (run > 2) return std::nullopt;
                ok = ReadNumber(s, pos, static_cast<int>(run), 2, t.day);
                break;
            case 'H':
                ok = run <= 2 && ReadNumber(s, pos, static_cast<int>(run), 2, t.hour);
                break;
            case 'h':
                ok = run <= 2 && ReadNumber(s, pos, static_cast<int>(run), 2, hour12);
                break;
            case 'm':
                ok = run <= 2 && ReadNumber(s, pos, static_cast<int>(run), 2, t.minute);
                break;
            case 's':
                ok = run <= 2 && ReadNumber(s, pos, static_cast<int>(run), 2, t.second);
                break;
            case 'f':
            case 'F': {
                int v;
                // Exactly as many digits as letters are required, and f and F are treated alike.
                // The value is then scaled to milliseconds: "f" on "5" gives 500, and "fffffff" on
                // "1234567" is divided four times to 123.
                ok =
                    run <= 7 && ReadNumber(s, pos, static_cast<int>(run), static_cast<int>(run), v);
                if (ok) {
                    int ms = v;
                    for (size_t d = run; d > 3; --d) ms /= 10;
                    for (size_t d = run; d < 3; ++d) ms *= 10;
                    t.millisecond = ms;
                }
                break;
            }
            case 't':
                if (run == 1) {
                    ok = pos < s.size() &&
                         (s[pos] == 'A' || s[pos] == 'P' || s[pos] == 'a' || s[pos] == 'p');
                    if (ok) pm = (s[pos] == 'P' || s[pos] == 'p') ? 1 : 0;
                    pos += ok ? 1 : 0;
                } else {
                    ok = pos + 2 <= s.size() && (EqualsIgnoreCase(s.substr(pos, 2), "AM") ||
                                                 EqualsIgnoreCase(s.substr(pos, 2), "PM"));
                    if (ok) pm = EqualsIgnoreCase(s.substr(pos, 2), "PM") ? 1 : 0;
                    pos += ok ? 2 : 0;
                }
                break;
            case '\'':
            case '"': {
                size_t end = f.find(c, i + 1);
                if (end == std::string_view::npos) return std::nullopt;
                for (size_t k = i + 1; k < end && ok; ++k) ok = literal(f[k]);
                // Replaces the run counted above so that i jumps past the closing quote: 'at' with
                // its quotes has length 4. Letters inside are compared as they stand, not as
                // format parts.
                run = end - i + 1;
                break;
            }
            case '\\':
                if (i + 1 >= f.size()) return std::nullopt;
                ok = literal(f[i + 1]);
                // Steps over the backslash and the character it escapes, whatever run was counted.
                run = 2;
                break;
            default:
                // Each repeated character must appear in the text, so two blanks in the format
                // need two blanks.
                for (size_t k = 0; k < run && ok; ++k) ok = literal(c);
                break;
        }
        if (!ok) return std::nullopt;
        i += run;
    }
    if (pos != s.size()) return std::nullopt;
    if (hour12 >= 0) {
        if (hour12 < 1 || hour12 > 12) return std::nullopt;
        // A 12-hour value replaces any hour read by H. Without a PM mark, 12 becomes 0.
        t.hour = hour12 % 12 + (pm == 1 ? 12 : 0);
    } else if (pm >= 0 && t.hour < 12 && pm == 1) {
        // A 24-hour value below 12 is moved by PM, so 3 becomes 15, while 15 stays as it is. AM
        // changes nothing here.
        t.hour += 12;
    }
    // Catches combinations the single parts cannot see, such as a day that its month does not
    // have.
    if (!t.IsValid()) return std::nullopt;
    return t;
}

}  // namespace vorn::chat
