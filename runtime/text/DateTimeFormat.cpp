/*
 * Renders a local date and time as text by walking a pattern from left to right. A one-letter
 * standard form is first exchanged for its full pattern, so both kinds share one loop. The loop
 * measures each run of equal characters, and the run's length picks the width or the name form.
 * Quotes, backslash and percent move the index themselves and skip the common step at the bottom.
 */
#include "runtime/text/DateTimeFormat.h"

#include <cstdio>

namespace vorn::runtime {

using namespace std::chrono;

namespace {

constexpr const char* kMonths[] = {"January",   "February", "March",    "April",
                                   "May",       "June",     "July",     "August",
                                   "September", "October",  "November", "December"};
// Sunday comes first because c_encoding() below numbers the weekdays from Sunday as 0.
constexpr const char* kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};

// An empty result means the letter has no standard form; Format then reads it as a custom pattern,
// so "y" alone gives the short year.
std::string_view Standard(char c) {
    switch (c) {
        case 'd':
            return "MM/dd/yyyy";
        case 'D':
            return "dddd, dd MMMM yyyy";
        case 't':
            return "HH:mm";
        case 'T':
            return "HH:mm:ss";
        case 'g':
            return "MM/dd/yyyy HH:mm";
        case 'G':
            return "MM/dd/yyyy HH:mm:ss";
        case 's':
            return "yyyy'-'MM'-'dd'T'HH':'mm':'ss";
        case 'u':
            return "yyyy'-'MM'-'dd HH':'mm':'ss'Z'";
        case 'o':
        case 'O':
            return "yyyy'-'MM'-'dd'T'HH':'mm':'ss'.'fffffff";
        default:
            return {};
    }
}

// The width is a minimum, filled with zeros: 7 at width 2 gives "07", while 2024 at width 3 stays
// "2024".
std::string Padded(long long value, int width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*lld", width, value);
    return buf;
}

}  // namespace

std::string DateTimeFormat::Format(LocalDateTime time, std::string_view format) {
    if (format.size() == 1 && !Standard(format[0]).empty()) format = Standard(format[0]);

    // floor, not truncation, keeps the time of day non-negative before 1970: one microsecond
    // before the epoch is 1969-12-31 23:59:59.999999.
    const auto day = floor<days>(time);
    const year_month_day ymd{day};
    const hh_mm_ss clock{time - day};
    const int y = static_cast<int>(ymd.year());
    const unsigned mon = static_cast<unsigned>(ymd.month());
    const unsigned d = static_cast<unsigned>(ymd.day());
    const unsigned weekday = year_month_weekday{day}.weekday().c_encoding();
    const long long h = clock.hours().count(), mi = clock.minutes().count(),
                    s = clock.seconds().count();
    // For example, 5 microseconds become 50, later padded to "0000050".
    const long long ticks = clock.subseconds().count() * 10;  // 100 ns units, 7 digits

    std::string out;
    size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        size_t n = 1;
        while (i + n < format.size() && format[i + n] == c) ++n;
        switch (c) {
            case 'y':
                // The year 2005 gives "5" for y, "05" for yy and "2005" for yyy or yyyy.
                out += n == 2   ? Padded(y % 100, 2)
                       : n == 1 ? std::to_string(y % 100)
                                : Padded(y, static_cast<int>(n));
                break;
            case 'M':
                out += n >= 4   ? kMonths[mon - 1]
                       : n == 3 ? std::string(kMonths[mon - 1], 3)
                                : Padded(mon, static_cast<int>(n));
                break;
            case 'd':
                out += n >= 4   ? kDays[weekday]
                       : n == 3 ? std::string(kDays[weekday], 3)
                                : Padded(d, static_cast<int>(n));
                break;
            case 'H':
                out += Padded(h, n >= 2 ? 2 : 1);
                break;
            case 'h':
                // Hours 0 and 12 both show as 12, and 13 shows as 1.
                out += Padded(h % 12 == 0 ? 12 : h % 12, n >= 2 ? 2 : 1);
                break;
            case 'm':
                out += Padded(mi, n >= 2 ? 2 : 1);
                break;
            case 's':
                out += Padded(s, n >= 2 ? 2 : 1);
                break;
            case 't':
                out += n >= 2 ? (h < 12 ? "AM" : "PM") : (h < 12 ? "A" : "P");
                break;
            case 'f':
            case 'F': {
                const size_t digits = n > 7 ? 7 : n;
                // Digits are cut, not rounded: 123999 microseconds with fff gives "123".
                std::string frac = Padded(ticks, 7).substr(0, digits);
                if (c == 'F') {
                    while (!frac.empty() && frac.back() == '0') frac.pop_back();
                    // With no fraction left the point goes too, so "ss.FFF" on a whole second
                    // gives "05", not "05.".
                    if (frac.empty() && !out.empty() && out.back() == '.') out.pop_back();
                }
                out += frac;
                break;
            }
            case '\'':
            case '"': {
                // Only the same kind of quote closes the literal, so the other kind can stand
                // inside it. Without a closing quote the literal runs to the end of the pattern.
                size_t end = format.find(c, i + 1);
                if (end == std::string_view::npos) end = format.size();
                out.append(format.substr(i + 1, end - i - 1));
                i = end + 1;
                continue;
            }
            case '\\':
                // A backslash at the very end writes nothing.
                if (i + 1 < format.size()) out += format[i + 1];
                i += 2;
                continue;
            case '%':
                i += 1;  // the next letter stands alone as a custom pattern
                continue;
            default:
                // Separators and letters without a meaning here are copied, the whole run at once.
                out.append(n, c);
                break;
        }
        i += n;
    }
    return out;
}

}  // namespace vorn::runtime
