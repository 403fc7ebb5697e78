/*
 * Turns numbers into text from a pattern. A value first becomes a Digits, a sign with decimal
 * digits and a point position, so scaling, rounding and layout work on characters and add no
 * binary error. Format then tries ParseStandard: a letter with up to two digits goes to Standard,
 * which picks Fixed, Exponential, GeneralLayout or the shortest text. Other patterns go to
 * CustomFormat, which splits the sections, has Analyse measure one, Prepared scale and round the
 * digits, and Render walk the same section again to write them. Analyse and Render must therefore
 * read quotes, escapes and exponents alike.
 */
#include "runtime/common/NumberPatternFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

namespace vorn::runtime {
namespace {

// A decimal number: 0.d × 10^point, d without leading or trailing zeros (empty for zero).
struct Digits {
    // RoundTo leaves this set when the digits vanish; Fixed, Exponential and CustomFormat
    // therefore test IsZero before they write a minus, while GeneralLayout writes "-0".
    bool negative = false;
    std::string d;
    // Where the decimal point falls, counted from the front of d: 123.45 is d "12345" with point
    // 3, 0.005 is d "5" with point -2.
    int point = 0;

    bool IsZero() const { return d.empty(); }
};

// Restores the rule that d has no outer zeros. Dropped leading zeros move the point ("0012" at
// point 3 becomes "12" at point 1), dropped trailing ones do not, since d is read as a fraction.
// All zeros give the one form of zero, empty d and point 0.
void Trim(Digits& n) {
    size_t lead = n.d.find_first_not_of('0');
    if (lead == std::string::npos) {
        n.d.clear();
        n.point = 0;
        return;
    }
    n.d.erase(0, lead);
    n.point -= static_cast<int>(lead);
    n.d.erase(n.d.find_last_not_of('0') + 1);
}

// Parses "d.ddde±x" as printf or to_chars write it.
Digits FromScientific(const char* text, bool negative) {
    Digits n;
    n.negative = negative;
    const char* p = text;
    while (*p && *p != 'e' && *p != 'E') {
        if (*p >= '0' && *p <= '9') n.d.push_back(*p);
        ++p;
    }
    int exp = 0;
    if (*p) exp = std::atoi(p + 1);
    // The text has one digit before its point and d has none, hence the extra one: "1.25e+02"
    // gives d "125" and point 3.
    n.point = exp + 1;
    Trim(n);
    return n;
}

// Prints the magnitude and takes the sign from signbit, so -0.0 keeps its sign.
Digits FromDouble(double v, int significant) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", significant - 1, std::fabs(v));
    return FromScientific(buf, std::signbit(v));
}

Digits FromInteger(int64_t v) {
    Digits n;
    n.negative = v < 0;
    // Negated as unsigned, because the magnitude of INT64_MIN does not fit an int64_t.
    uint64_t u = v < 0 ? uint64_t(0) - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    n.d = std::to_string(u);
    n.point = static_cast<int>(n.d.size());
    Trim(n);
    return n;
}

// Rounds half away from zero to `decimals` digits after the point.
void RoundTo(Digits& n, int decimals) {
    if (n.IsZero()) return;
    // Number of leading digits of d that survive. Negative decimals are allowed and round left of
    // the point, which the G format relies on.
    long keep = static_cast<long>(n.point) + decimals;
    if (keep >= static_cast<long>(n.d.size())) return;
    // The value is below a tenth of the last kept place, so it cannot round up. With keep equal to
    // 0 it still can: 0.006 to two decimals drops the 6, carries and becomes 0.01.
    if (keep < 0) {
        n.d.clear();
        n.point = 0;
        return;
    }
    bool up = n.d[static_cast<size_t>(keep)] >= '5';
    n.d.resize(static_cast<size_t>(keep));
    if (up) {
        int i = static_cast<int>(keep) - 1;
        for (; i >= 0; --i) {
            if (n.d[i] == '9') {
                n.d[i] = '0';
            } else {
                ++n.d[i];
                break;
            }
        }
        // The carry ran past the first digit: 9.996 to two decimals turns 999 into 000, gets a 1
        // in front and point 2, and Trim leaves "1", which is 10.
        if (i < 0) {
            n.d.insert(n.d.begin(), '1');
            ++n.point;
        }
    }
    Trim(n);
}

// Empty below 1, so callers supply their own "0" or padding. Zeros trimmed from d come back here:
// d "12" with point 4 gives "1200".
std::string IntegerPart(const Digits& n) {
    if (n.point <= 0) return "";
    std::string s = n.d.substr(0, std::min<size_t>(n.d.size(), static_cast<size_t>(n.point)));
    s.append(static_cast<size_t>(n.point) - s.size(), '0');
    return s;
}

std::string FractionPart(const Digits& n) {
    if (n.point >= static_cast<int>(n.d.size())) return "";
    if (n.point >= 0) return n.d.substr(static_cast<size_t>(n.point));
    return std::string(static_cast<size_t>(-n.point), '0') + n.d;
}

std::string Group(const std::string& digits) {
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        out.push_back(digits[i]);
        size_t left = digits.size() - 1 - i;
        if (left > 0 && left % 3 == 0) out.push_back(',');
    }
    return out;
}

// "d.dddE+XX" / fixed as the default and G formats lay them out.
std::string GeneralLayout(const Digits& n, int fixedBelow, int minExpDigits = 2) {
    std::string sign = n.negative ? "-" : "";
    if (n.IsZero()) return sign + "0";
    int exp = n.point - 1;
    // exp is the exponent of the scientific form. 0.0001 has -4 and stays fixed, 0.00001 has -5
    // and becomes "1E-05".
    if (exp > -5 && exp < fixedBelow) {
        std::string ip = IntegerPart(n), fp = FractionPart(n);
        return sign + (ip.empty() ? "0" : ip) + (fp.empty() ? "" : "." + fp);
    }
    std::string out = sign + n.d.substr(0, 1);
    if (n.d.size() > 1) out += "." + n.d.substr(1);
    std::string e = std::to_string(std::abs(exp));
    if (static_cast<int>(e.size()) < minExpDigits)
        e.insert(0, static_cast<size_t>(minExpDigits) - e.size(), '0');
    return out + (exp < 0 ? "E-" : "E+") + e;
}

std::string Shortest(double v) {
    char buf[64];
    // Without a precision to_chars writes the fewest digits that read back to the same value. One
    // byte of the buffer is held back for the terminator that FromScientific needs.
    auto r = std::to_chars(buf, buf + sizeof buf - 1, std::fabs(v), std::chars_format::scientific);
    *r.ptr = 0;
    Digits n = FromScientific(buf, std::signbit(v));
    // Fixed while the exponent is below the larger of the default precision and the value's own
    // digit count: 1234567890123456 stays fixed, 1E+15 does not (16777216f and 1E+07 likewise).
    return GeneralLayout(n, std::max(static_cast<int>(n.d.size()), 15));
}

std::string Shortest(float v) {
    char buf[64];
    // The float overload matters: 0.1f gives "0.1", while the same value widened to double would
    // give 0.10000000149011612.
    auto r = std::to_chars(buf, buf + sizeof buf - 1, std::fabs(v), std::chars_format::scientific);
    *r.ptr = 0;
    Digits n = FromScientific(buf, std::signbit(v));
    return GeneralLayout(n, std::max(static_cast<int>(n.d.size()), 7));
}

// --- custom formats ---------------------------------------------------------------------------

std::vector<std::string> SplitSections(std::string_view f) {
    std::vector<std::string> sections(1);
    // Quotes and backslashes stay in the section text, because Analyse and Render interpret them
    // again; here they only keep a quoted or escaped ';' from splitting.
    char quote = 0;
    for (size_t i = 0; i < f.size(); ++i) {
        char c = f[i];
        if (quote) {
            if (c == quote) quote = 0;
            sections.back().push_back(c);
        } else if (c == '\\' && i + 1 < f.size()) {
            sections.back().push_back(c);
            sections.back().push_back(f[++i]);
        } else if (c == '\'' || c == '"') {
            quote = c;
            sections.back().push_back(c);
        } else if (c == ';') {
            sections.emplace_back();
        } else {
            sections.back().push_back(c);
        }
    }
    return sections;
}

constexpr std::string_view kPerMille = "\xE2\x80\xB0";

// What one section asks for, gathered by Analyse before a digit is written. "#,#00.0#" has four
// integer placeholders with the first zero at index 2, two decimal ones with the last zero at
// index 0, and grouping.
struct Layout {
    int intPlaceholders = 0;
    int firstZeroInt = -1;  // index among the integer placeholders
    int decPlaceholders = 0;
    int lastZeroDec = -1;
    bool grouping = false;
    int scaleThousands = 0;
    int percent = 0;
    int permille = 0;
    bool scientific = false;
    bool expPlus = false;
    int expDigits = 0;
};

Layout Analyse(const std::string& f) {
    Layout l;
    bool afterPoint = false;
    // Commas whose meaning is still open: a later integer placeholder makes them grouping; the
    // point, the exponent or the end makes them scaling. "#,##0,," groups and divides by a
    // million.
    int pendingCommas = 0;
    char quote = 0;
    for (size_t i = 0; i < f.size(); ++i) {
        char c = f[i];
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        if (c == '\\') {
            ++i;
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            continue;
        }
        if (f.compare(i, kPerMille.size(), kPerMille) == 0) {
            ++l.permille;
            i += kPerMille.size() - 1;
            continue;
        }
        if (l.scientific) continue;
        switch (c) {
            case '0':
            case '#':
                if (afterPoint) {
                    if (c == '0') l.lastZeroDec = l.decPlaceholders;
                    ++l.decPlaceholders;
                } else {
                    if (pendingCommas > 0 && l.intPlaceholders > 0) l.grouping = true;
                    pendingCommas = 0;
                    if (c == '0' && l.firstZeroInt < 0) l.firstZeroInt = l.intPlaceholders;
                    ++l.intPlaceholders;
                }
                break;
            case ',':
                if (!afterPoint && l.intPlaceholders > 0) ++pendingCommas;
                break;
            case '.':
                if (!afterPoint) {
                    afterPoint = true;
                    l.scaleThousands += pendingCommas;
                    pendingCommas = 0;
                }
                break;
            case '%':
                ++l.percent;
                break;
            case 'E':
            case 'e': {
                size_t j = i + 1;
                bool plus = false;
                if (j < f.size() && (f[j] == '+' || f[j] == '-')) {
                    plus = f[j] == '+';
                    ++j;
                }
                int zeros = 0;
                while (j < f.size() && f[j] == '0') {
                    ++zeros;
                    ++j;
                }
                if (zeros > 0) {
                    if (!afterPoint) l.scaleThousands += pendingCommas;
                    pendingCommas = 0;
                    l.scientific = true;
                    l.expPlus = plus;
                    l.expDigits = zeros;
                    i = j - 1;
                }
                break;
            }
            default:
                break;
        }
    }
    if (!afterPoint) l.scaleThousands += pendingCommas;
    return l;
}

void Scale(Digits& n, const Layout& l) {
    if (n.IsZero()) return;
    // Scaling only moves the point and loses no digit: 0.25 under "0%" goes from point 0 to 2 and
    // reads 25.
    n.point += 2 * l.percent + 3 * l.permille - 3 * l.scaleThousands;
}

// Rounds as the section would show it; used to pick the zero section.
Digits Prepared(Digits n, const Layout& l, int* exponent) {
    Scale(n, l);
    *exponent = 0;
    if (l.scientific) {
        // Integer placeholders fix how many digits stand before the exponent: 1234 under "00E+0"
        // is "12E+2".
        int lead = std::max(1, l.intPlaceholders);
        if (!n.IsZero()) {
            *exponent = n.point - lead;
            n.point = lead;
            RoundTo(n, l.decPlaceholders);
            // Rounding carried into a further integer digit, as 9.996 under "0.00E+0" does;
            // dividing by ten and raising the exponent gives "1.00E+1".
            if (n.point > lead) {
                ++*exponent;
                --n.point;
            }
        }
    } else {
        RoundTo(n, l.decPlaceholders);
    }
    return n;
}

std::string Render(const std::string& f, const Layout& l, const Digits& n, int exponent,
                   bool sign) {
    std::string intStr = IntegerPart(n);
    // Digits from the first '0' on are mandatory: "#00" has three placeholders with the first zero
    // at index 1, so 5 becomes "05".
    int minInt = l.firstZeroInt >= 0 ? l.intPlaceholders - l.firstZeroInt : 0;
    if (static_cast<int>(intStr.size()) < minInt)
        intStr.insert(0, static_cast<size_t>(minInt) - intStr.size(), '0');
    std::string frac = FractionPart(n);
    // Prepared has rounded to the decimal placeholders, so frac never outgrows them; 1.5 under
    // "0.00#" shows two places, "1.50".
    int fracShown = std::max(l.lastZeroDec + 1, static_cast<int>(frac.size()));

    std::string out = sign ? "-" : "";
    int extra = static_cast<int>(intStr.size()) - l.intPlaceholders;
    int intIndex = 0, decIndex = 0;
    bool afterPoint = false, expDone = false;
    auto emitInt = [&](int q) {
        out.push_back(intStr[static_cast<size_t>(q)]);
        int left = static_cast<int>(intStr.size()) - 1 - q;
        if (l.grouping && left > 0 && left % 3 == 0) out.push_back(',');
    };
    char quote = 0;
    for (size_t i = 0; i < f.size(); ++i) {
        char c = f[i];
        if (quote) {
            if (c == quote)
                quote = 0;
            else
                out.push_back(c);
            continue;
        }
        if (c == '\\') {
            if (i + 1 < f.size()) out.push_back(f[++i]);
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            continue;
        }
        if ((c == '0' || c == '#') && !expDone) {
            if (!afterPoint) {
                // Surplus digits go out at the first placeholder, behind literals that precede it:
                // 123 under "(0)" is "(123)".
                if (intIndex == 0)
                    for (int q = 0; q < extra; ++q) emitInt(q);
                int q = extra + intIndex;
                if (q >= 0) emitInt(q);
                ++intIndex;
            } else {
                if (decIndex < fracShown)
                    out.push_back(decIndex < static_cast<int>(frac.size())
                                      ? frac[static_cast<size_t>(decIndex)]
                                      : '0');
                ++decIndex;
            }
            continue;
        }
        if (c == ',' && !expDone) continue;
        if (c == '.' && !afterPoint && !expDone) {
            afterPoint = true;
            // No digits to follow, no point: 2 under "0.##" is "2".
            if (fracShown > 0) out.push_back('.');
            continue;
        }
        if ((c == 'E' || c == 'e') && l.scientific && !expDone) {
            size_t j = i + 1;
            if (j < f.size() && (f[j] == '+' || f[j] == '-')) ++j;
            size_t zeros = j;
            while (zeros < f.size() && f[zeros] == '0') ++zeros;
            if (zeros > j) {
                expDone = true;
                out.push_back(c);
                if (exponent < 0)
                    out.push_back('-');
                else if (l.expPlus)
                    out.push_back('+');
                std::string e = std::to_string(std::abs(exponent));
                if (static_cast<int>(e.size()) < l.expDigits)
                    e.insert(0, static_cast<size_t>(l.expDigits) - e.size(), '0');
                out += e;
                i = zeros - 1;
                continue;
            }
        }
        out.push_back(c);
    }
    // A format without integer placeholders still shows the integer digits first.
    if (l.intPlaceholders == 0 && !intStr.empty()) {
        // Behind the minus: -12.5 under ".##" is "-.5" so far and becomes "-12.5".
        size_t at = sign ? 1 : 0;
        out.insert(at, intStr);
    }
    return out;
}

// Picks the section in two steps. The sign of the value chooses the negative section, whose own
// text replaces the minus (-5 under "0;(0)" is "(5)"); an empty one falls back to the first with a
// minus. The zero section is chosen after rounding: 0.04 under "0.0;(0.0);nil" is "nil".
std::string CustomFormat(const Digits& value, std::string_view format) {
    auto sections = SplitSections(format);
    if (sections.size() > 3) sections.resize(3);
    std::string section = sections[0];
    bool useSign = true;
    if (value.negative && !value.IsZero() && sections.size() >= 2 && !sections[1].empty()) {
        section = sections[1];
        useSign = false;
    }
    Layout l = Analyse(section);
    int exponent = 0;
    Digits shown = Prepared(value, l, &exponent);
    if (shown.IsZero() && sections.size() >= 3 && !sections[2].empty()) {
        section = sections[2];
        l = Analyse(section);
        // Starts again from value, since this section has its own scaling and decimals.
        shown = Prepared(value, l, &exponent);
        useSign = false;
    }
    // Tests the rounded digits, so -0.04 under "0.0" is "0.0" without a minus.
    bool sign = useSign && value.negative && !shown.IsZero();
    return Render(section, l, shown, exponent, sign);
}

// --- standard formats -------------------------------------------------------------------------

bool ParseStandard(std::string_view f, char* letter, int* precision) {
    if (f.empty() || f.size() > 3) return false;
    char c = f[0];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    // -1 tells Standard that no precision was given, which differs from an explicit 0.
    int p = -1;
    if (f.size() > 1) {
        p = 0;
        for (char d : f.substr(1)) {
            if (d < '0' || d > '9') return false;
            p = p * 10 + (d - '0');
        }
    }
    char u = static_cast<char>(c >= 'a' ? c - 32 : c);
    if (std::string_view("FNPEGRDX").find(u) == std::string_view::npos) return false;
    *letter = c;
    *precision = p;
    return true;
}

std::string Fixed(Digits n, int decimals, bool group) {
    RoundTo(n, decimals);
    std::string ip = IntegerPart(n);
    if (ip.empty()) ip = "0";
    std::string fp = FractionPart(n);
    fp.resize(static_cast<size_t>(decimals), '0');
    std::string out = (n.negative && !n.IsZero()) ? "-" : "";
    out += group ? Group(ip) : ip;
    if (decimals > 0) out += "." + fp;
    return out;
}

// Scientific form with one integer digit and at least three exponent digits: 1234.5 with two
// decimals is "1.23E+003".
std::string Exponential(Digits n, int decimals, char e) {
    int exponent = 0;
    if (!n.IsZero()) {
        exponent = n.point - 1;
        n.point = 1;
        RoundTo(n, decimals);
        if (n.point > 1) {
            ++exponent;
            n.point = 1;
        }
    }
    std::string ip = IntegerPart(n);
    if (ip.empty()) ip = "0";
    std::string fp = FractionPart(n);
    fp.resize(static_cast<size_t>(decimals), '0');
    std::string out = (n.negative && !n.IsZero()) ? "-" : "";
    out += ip;
    if (decimals > 0) out += "." + fp;
    std::string digits = std::to_string(std::abs(exponent));
    if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
    out.push_back(e);
    out += exponent < 0 ? "-" : "+";
    return out + digits;
}

std::string Standard(const Digits& n, char letter, int precision, bool isInteger, uint64_t raw,
                     const std::string& shortest) {
    char u = static_cast<char>(letter >= 'a' ? letter - 32 : letter);
    switch (u) {
        case 'F':
            return Fixed(n, precision < 0 ? (isInteger ? 0 : 2) : precision, false);
        case 'N':
            return Fixed(n, precision < 0 ? 2 : precision, true);
        case 'P': {
            Digits p = n;
            // Moving the point two places multiplies by 100: 0.256 with one decimal is "25.6 %".
            if (!p.IsZero()) p.point += 2;
            return Fixed(p, precision < 0 ? 2 : precision, true) + " %";
        }
        case 'E':
            return Exponential(n, precision < 0 ? 6 : precision, letter == 'e' ? 'e' : 'E');
        case 'G':
            if (precision > 0) {
                Digits g = n;
                // The point cancels out inside RoundTo, so at most precision significant digits
                // are kept: 1234.5 under "G3" is "1.23E+03".
                RoundTo(g, precision - g.point);
                return GeneralLayout(g, precision);
            }
            return shortest;
        case 'R':
            return shortest;
        case 'D': {
            if (!isInteger) return Fixed(n, 0, false);
            std::string digits = IntegerPart(n);
            if (digits.empty()) digits = "0";
            // Padding does not count the sign: -5 under "D3" is "-005".
            if (precision > static_cast<int>(digits.size()))
                digits.insert(0, static_cast<size_t>(precision) - digits.size(), '0');
            return (n.negative ? "-" : "") + digits;
        }
        case 'X': {
            if (!isInteger) return shortest;
            char buf[32];
            // Prints raw and not the decimal digits, so a negative value shows its two's
            // complement bits; 255 under "X4" is "00FF".
            std::snprintf(buf, sizeof buf, letter == 'x' ? "%llx" : "%llX",
                          static_cast<unsigned long long>(raw));
            std::string hex = buf;
            if (precision > static_cast<int>(hex.size()))
                hex.insert(0, static_cast<size_t>(precision) - hex.size(), '0');
            return hex;
        }
        default:
            return shortest;
    }
}

}  // namespace

std::string NumberPatternFormat::ToString(double value) {
    // to_chars would write NaN and infinity without digits, and FromScientific would read that as
    // zero, so both are answered first.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    return Shortest(value);
}

std::string NumberPatternFormat::ToString(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    return Shortest(value);
}

std::string NumberPatternFormat::Format(double value, std::string_view format) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (format.empty()) return ToString(value);
    // Fifteen digits hide the binary tail of a double: 1.005 is stored slightly below, yet reads
    // as 1005 here and rounds to 1.01 under "0.00".
    Digits n = FromDouble(value, 15);
    char letter;
    int precision;
    if (ParseStandard(format, &letter, &precision))
        return Standard(n, letter, precision, false, 0, ToString(value));
    return CustomFormat(n, format);
}

std::string NumberPatternFormat::Format(int64_t value, std::string_view format) {
    if (format.empty()) return std::to_string(value);
    Digits n = FromInteger(value);
    char letter;
    int precision;
    if (ParseStandard(format, &letter, &precision))
        return Standard(n, letter, precision, true, static_cast<uint64_t>(value),
                        std::to_string(value));
    return CustomFormat(n, format);
}

}  // namespace vorn::runtime
