/*
 * Checks texts against fixed or assembled regular expressions, and dates and URIs with parsing
 * code. The fixed patterns go through Match, which turns away empty texts and takes the compiled
 * form from a cache shared by all threads under one mutex. Patterns assembled from arguments are
 * compiled on each call and stay out of that cache. Date checks without a pattern hand the text to
 * DateTextParser, and IsUri hands it to a hand-written scanner.
 */
#include "chat/foundation/utils/StringValidUtil.h"

#include <cctype>
#include <charconv>
#include <map>
#include <memory>
#include <set>

#include "chat/foundation/utils/ChatTime.h"
#include "chat/foundation/utils/DateTextParser.h"
#include "engine/core/ThreadSafety.h"
#include "runtime/encoding/Regex.h"
#include "runtime/encoding/Utf8.h"

namespace vorn::chat {
namespace {

using runtime::Regex;

// Patterns as the validators define them. PCRE2 spells \uXXXX as \x{XXXX} and a condition
// on a look-ahead as (?(?=...)...) where the platform writes (?(...)...).
constexpr std::string_view kBase64 = R"re([A-Za-z0-9\+\/\=])re";
// Anchored at both ends: one character outside U+4E00..U+9FA5, even a space or a digit, fails the
// whole text.
constexpr std::string_view kChinese = R"re(^[\x{4e00}-\x{9fa5}]+$)re";
// Without anchors, here and in the next two patterns, one matching character anywhere in the text
// is enough.
constexpr std::string_view kContainsChinese = R"re([\x{4e00}-\x{9fa5}]+)re";
constexpr std::string_view kContainsNumber = R"re([0-9]+)re";
constexpr std::string_view kNormalChar = R"re([\w\d_]+)re";
constexpr std::string_view kMacDashed = R"re(^([0-9A-F]{2}-){5}[0-9A-F]{2}$)re";
constexpr std::string_view kMacPlain = R"re(^[0-9A-F]{12}$)re";
// Four parts of 0..255 and nothing else (the end is absolute: no trailing line break).
constexpr std::string_view kIp =
    R"re(^((25[0-5]|2[0-4][0-9]|1?[0-9]?[0-9])\.){3}(25[0-5]|2[0-4][0-9]|1?[0-9]?[0-9])\z)re";
// The part after "@" needs at least one dot, so a bare host name fails.
constexpr std::string_view kEmail = R"re(^[\w-]+(\.[\w-]+)*@[\w-]+(\.[\w-]+)+$)re";
// Two conditions pick the form: a leading quote selects a quoted local part, and "[" after the "@"
// selects four dotted numbers of one to three digits. Otherwise the domain is made of labels of at
// least two characters and ends in two to six letters.
constexpr std::string_view kEmailStrict =
    R"re(^(?(?=")(".+?"@)|(([0-9a-zA-Z]((\.(?!\.))|[-!#\$%&'\*\+/=\?\^`\{\}\|~\w])*)(?<=[0-9a-zA-Z])@))(?(?=\[)(\[(\d{1,3}\.){3}\d{1,3}\])|(([0-9a-zA-Z][-\w]*[0-9a-zA-Z]\.)+[a-zA-Z]{2,6}))$)re";
// The host is a dotted IPv4 address whose first part isn't 0, "localhost", or a dotted name ending
// in one to ten letters. A single-label name other than "localhost" therefore fails. User
// information before "@", ports and path segments are optional.
constexpr std::string_view kHttpUrl =
    R"re(^(http|https)\://([a-zA-Z0-9\.\-]+(\:[a-zA-Z0-9\.&%\$\-]+)*@)*((25[0-5]|2[0-4][0-9]|[0-1]{1}[0-9]{2}|[1-9]{1}[0-9]{1}|[1-9])\.(25[0-5]|2[0-4][0-9]|[0-1]{1}[0-9]{2}|[1-9]{1}[0-9]{1}|[1-9]|0)\.(25[0-5]|2[0-4][0-9]|[0-1]{1}[0-9]{2}|[1-9]{1}[0-9]{1}|[1-9]|0)\.(25[0-5]|2[0-4][0-9]|[0-1]{1}[0-9]{2}|[1-9]{1}[0-9]{1}|[0-9])|localhost|([a-zA-Z0-9\-]+\.)*[a-zA-Z0-9\-]+\.(com|edu|gov|int|mil|net|org|biz|arpa|info|name|pro|aero|coop|museum|[a-zA-Z]{1,10}))(\:[0-9]+)*(/($|[a-zA-Z0-9\.\,\?\'\\\+&%\$#\=~_\-]+))*$)re";
// After an optional "www" prefix there is room for just one label and the ending, so a name with a
// further subdomain fails.
constexpr std::string_view kMainDomain =
    R"re(^http(s)?\://((www.)?[a-zA-Z0-9\-]+\.(com|edu|gov|int|mil|net|org|biz|arpa|info|name|pro|aero|coop|museum|[a-zA-Z]{1,10}))(\:[0-9]+)*(/($|[a-zA-Z0-9\.\,\?\'\\\+&%\$#\=~_\-]+))*$)re";
// The leap-day branch reads "-0?2-29" like the other month branches (a stray "-" after the
// day would reject every 29 February).
constexpr std::string_view kDateTime =
    R"re(^((((1[6-9]|[2-9]\d)\d{2})-(0?[13578]|1[02])-(0?[1-9]|[12]\d|3[01]))|(((1[6-9]|[2-9]\d)\d{2})-(0?[13456789]|1[012])-(0?[1-9]|[12]\d|30))|(((1[6-9]|[2-9]\d)\d{2})-0?2-(0?[1-9]|1\d|2[0-8]))|(((1[6-9]|[2-9]\d)(0[48]|[2468][048]|[13579][26])|((16|[2468][048]|[3579][26])00))-0?2-29)) (20|21|22|23|[0-1]?\d):[0-5]?\d:[0-5]?\d$)re";
// Either 8-4-4-4-12 digits with dashes or 32 digits without. The classes list upper case alone, so
// IsGuid adds IgnoreCase to take lower case too.
constexpr std::string_view kGuid = R"re([A-F0-9]{8}(-[A-F0-9]{4}){3}-[A-F0-9]{12}|[A-F0-9]{32})re";
// The first digit can't be zero, so "0" and "007" fail. The number of digits has no limit, so a
// match doesn't mean that the value fits an integer type.
constexpr std::string_view kPositiveInteger = R"re(^[1-9]+\d*$)re";
// The star would also accept an empty text; Match rejects that before the pattern is tried.
constexpr std::string_view kInt32 = R"re(^[0-9]*$)re";
constexpr std::string_view kDouble = R"re(^\d[.]?\d?$)re";
// One leading minus is allowed but no plus; leading zeros pass, as in "-007".
constexpr std::string_view kInteger = R"re(^\-?[0-9]+$)re";
constexpr std::string_view kLink =
    R"re(^(http|https|ftp|rtsp|mms):(\/\/|\\\\)[A-Za-z0-9%\-_@]+\.[A-Za-z0-9%\-_@]+[A-Za-z0-9\.\/=\?%\-&_~`@:\+!;]*$)re";
constexpr std::string_view kDecimal = R"re(^([0-9])[0-9]*(\.\w*)?$)re";

// The returned reference outlives the lock: entries are never erased, and each Regex sits behind
// its own pointer. Callers can therefore match without holding the mutex. The key keeps only a
// view of the pattern, so the pattern's characters must live as long as the program, as the
// constants above do; never pass a temporary string.
const Regex& Compiled(std::string_view pattern, unsigned options = Regex::None) {
    // One compiled pattern per (pattern, options), built on first use; Regex is immutable.
    struct Key {
        std::string_view pattern;
        unsigned options;
        // Views compare by content, so equal pattern texts share an entry unless their options
        // differ.
        bool operator<(const Key& o) const {
            return pattern < o.pattern || (pattern == o.pattern && options < o.options);
        }
    };
    static vorn::Mutex mutex;
    static std::map<Key, std::unique_ptr<Regex>> cache GUARDED_BY(mutex);
    vorn::MutexLock lock(mutex);
    // A first lookup inserts a null pointer, which the next line takes as the sign to compile.
    auto& slot = cache[Key{pattern, options}];
    if (!slot) slot = std::make_unique<Regex>(pattern, options);
    return *slot;
}

bool Match(std::string_view value, std::string_view pattern, unsigned options = Regex::None) {
    if (value.empty()) return false;
    return Compiled(pattern, options).IsMatch(value);
}

// Only s is lowered, so prefix must already be in lower case.
bool StartsWithIgnoreCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        // The cast matters: std::tolower is undefined for negative values, which bytes of 0x80 and
        // above would be where char is signed.
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    }
    return true;
}

bool IsHex(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// A well-formed absolute URI: a scheme, then for the schemes that name a host "//" and a
// host (empty only for file), an optional port, and a path, query and fragment made of URI
// characters and valid %-escapes. Non-ASCII characters are allowed as in IRIs.
bool IsWellFormedAbsoluteUri(std::string_view s) {
    size_t colon = s.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    if (!std::isalpha(static_cast<unsigned char>(s[0]))) return false;
    for (size_t i = 1; i < colon; ++i) {
        char c = s[i];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') {
            return false;
        }
    }
    // Lowered because the set of schemes below is in lower case while a scheme may be written in
    // either.
    std::string scheme;
    for (size_t i = 0; i < colon; ++i) {
        scheme.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(s[i]))));
    }
    std::string_view rest = s.substr(colon + 1);
    auto validChars = [](std::string_view part) {
        for (size_t i = 0; i < part.size(); ++i) {
            auto c = static_cast<unsigned char>(part[i]);
            // Bytes of multi-byte UTF-8 characters pass here without being decoded.
            if (c >= 0x80) continue;
            if (c <= 0x20 || c == 0x7F || c == '"' || c == '<' || c == '>' || c == '\\' ||
                c == '^' || c == '`' || c == '{' || c == '|' || c == '}') {
                return false;
            }
            if (c == '%') {
                // Two hex digits must follow inside the text: "%41" passes, while "%4" at the end
                // fails.
                if (i + 2 >= part.size()) return false;
                if (!IsHex(part[i + 1]) || !IsHex(part[i + 2])) return false;
                i += 2;
            }
        }
        return true;
    };
    if (!validChars(rest)) return false;
    // The first "#" starts the fragment, so a second one is not allowed.
    if (rest.find('#') != std::string_view::npos && rest.find('#') != rest.rfind('#')) {
        return false;
    }
    static const std::set<std::string> kAuthority = {
        "http", "https", "ftp", "file", "gopher", "ldap", "net.pipe", "net.tcp", "nntp", "telnet"};
    // Other schemes, such as mailto, have no host to check; they need just something after the
    // colon.
    if (!kAuthority.count(scheme)) return !rest.empty();
    if (rest.substr(0, 2) != "//") return false;
    rest.remove_prefix(2);
    // Without a path, query or fragment, end is npos and substr takes the whole rest.
    size_t end = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, end);
    // The last "@" ends the user information, which is dropped so that its colons aren't taken for
    // a port separator.
    size_t at = authority.rfind('@');
    if (at != std::string_view::npos) authority.remove_prefix(at + 1);
    std::string_view host = authority;
    // A bracketed address contains colons itself, so the port is looked for after "]": "[::1]:80"
    // gives the host "[::1]" and leaves ":80" in authority.
    if (!host.empty() && host.front() == '[') {
        size_t close = host.find(']');
        if (close == std::string_view::npos) return false;
        for (size_t i = 1; i < close; ++i) {
            if (!IsHex(host[i]) && host[i] != ':' && host[i] != '.') return false;
        }
        std::string_view after = host.substr(close + 1);
        host = host.substr(0, close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return false;
            authority = after;
        } else {
            authority = {};
        }
    } else {
        // From here authority holds the port with its colon, or nothing. With "a:1:2" the port is
        // ":2" and the host "a:1", which the loop below rejects for its colon.
        size_t portColon = host.rfind(':');
        authority =
            portColon == std::string_view::npos ? std::string_view() : host.substr(portColon);
        if (portColon != std::string_view::npos) host = host.substr(0, portColon);
        for (char c : host) {
            auto u = static_cast<unsigned char>(c);
            if (u < 0x80 && !std::isalnum(u) && c != '-' && c != '.' && c != '_' && c != '~' &&
                c != '%') {
                return false;
            }
        }
    }
    if (!authority.empty()) {
        std::string_view port = authority.substr(1);
        // A colon with no digits fails. At most five digits keep n at 99999 or below, so the int
        // can't overflow before the range test.
        if (port.empty() || port.size() > 5) return false;
        int n = 0;
        for (char c : port) {
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
            n = n * 10 + (c - '0');
        }
        if (n > 65535) return false;
    }
    return !host.empty() || scheme == "file";
}

}  // namespace

bool StringValidUtil::IsBase64String(std::string_view value) {
    return Match(value, kBase64);
}

bool StringValidUtil::IsVersion(std::string_view value, int length) {
    // A negative length would not form a valid repeat range in the pattern.
    if (value.empty() || length < 0) return false;
    std::string v;
    for (char c : value) {
        if (c != '^' && c != '$') v.push_back(c);
    }
    std::string pattern =
        R"re(^\d{0,4}\.(\d{1,4}\.){0,)re" + std::to_string(length) + R"re(}\d{1,4}$)re";
    // The value may have consisted of "^" and "$" alone, so emptiness is tested again after they
    // are dropped.
    return !v.empty() && Regex(pattern).IsMatch(v);
}

bool StringValidUtil::IsChinese(std::string_view value) {
    return Match(value, kChinese, Regex::IgnoreCase);
}

bool StringValidUtil::IsContainsChinese(std::string_view value) {
    return Match(value, kContainsChinese, Regex::IgnoreCase);
}

bool StringValidUtil::IsContainsNumber(std::string_view value) {
    return Match(value, kContainsNumber);
}

bool StringValidUtil::IsNormalChar(std::string_view value) {
    return Match(value, kNormalChar, Regex::IgnoreCase);
}

bool StringValidUtil::IsPostfix(std::string_view value, const std::vector<std::string>& postfixs) {
    if (value.empty() || postfixs.empty()) return false;
    // "png" and "jpg" become "png|jpg". The group around them makes the end anchor apply to both
    // alternatives, and a postfix holding regex characters acts as a pattern.
    std::string joined;
    for (size_t i = 0; i < postfixs.size(); ++i) {
        if (i) joined += "|";
        joined += postfixs[i];
    }
    return Regex(".(?i:" + joined + ")$").IsMatch(value);
}

bool StringValidUtil::IsRepeat(std::string_view value) {
    std::set<uint32_t> seen;
    // Compares whole code points, since different characters in UTF-8 can share bytes.
    for (uint32_t cp : runtime::Utf8::CodePoints(value)) {
        if (!seen.insert(cp).second) return true;
    }
    return false;
}

bool StringValidUtil::IsDate(std::string_view value, bool isRegex) {
    if (value.empty()) return false;
    // The pattern needs both date and time, with years 1600 to 9999. It knows leap years:
    // 2024-2-29 can pass, 2023-2-29 and 1900-2-29 can't.
    if (isRegex) return Match(value, kDateTime);
    return DateTextParser::Parse(value, ChatTime::LocalNow()).has_value();
}

bool StringValidUtil::IsDate(std::string_view value, std::string_view format) {
    if (value.empty()) return false;
    return DateTextParser::ParseExact(value, format).has_value();
}

bool StringValidUtil::IsDateTimeMin(std::string_view value, runtime::LocalDateTime min) {
    if (value.empty()) return false;
    auto t = DateTextParser::Parse(value, ChatTime::LocalNow());
    // The limit itself passes, because the test is "not earlier than min". A text that can't be
    // parsed gives false before t is dereferenced.
    return t && !(t->ToLocal() < min);
}

bool StringValidUtil::IsDateTimeMax(std::string_view value, runtime::LocalDateTime max) {
    if (value.empty()) return false;
    auto t = DateTextParser::Parse(value, ChatTime::LocalNow());
    // Inclusive as well: a time equal to max passes.
    return t && !(max < t->ToLocal());
}

bool StringValidUtil::IsMac(std::string_view value) {
    // Case matters since no option is given, and the two patterns are tried apart, so a mix of
    // dashed and undashed pairs fails.
    return Match(value, kMacDashed) || Match(value, kMacPlain);
}

bool StringValidUtil::IsIpAddress(std::string_view value) {
    return Match(value, kIp);
}

bool StringValidUtil::IsEmail(std::string_view value, bool isRestrict) {
    return Match(value, isRestrict ? kEmailStrict : kEmail, Regex::IgnoreCase);
}

bool StringValidUtil::HasEmail(std::string_view value, bool isRestrict) {
    return IsEmail(value, isRestrict);
}

bool StringValidUtil::IsHttpUrl(std::string_view value) {
    return Match(value, kHttpUrl, Regex::IgnoreCase);
}

bool StringValidUtil::IsUri(std::string_view value) {
    // A text without a dot is refused before its scheme is looked at.
    if (value.empty() || value.find('.') == std::string_view::npos) return false;
    static const char* const kSchemes[] = {"file", "ftp",    "gopher",   "http",    "https",
                                           "ldap", "mailto", "net.pipe", "net.tcp", "news",
                                           "nntp", "telnet", "uuid"};
    for (const char* scheme : kSchemes) {
        if (StartsWithIgnoreCase(value, scheme)) return IsWellFormedAbsoluteUri(value);
    }
    // With none of the listed names in front, the text is read as a host with an optional port and
    // path, and gets the scheme that the scanner requires.
    return IsWellFormedAbsoluteUri("http://" + std::string(value));
}

bool StringValidUtil::IsMainDomain(std::string_view value) {
    return Match(value, kMainDomain);
}

// Example: "a" counts 1, U+00E9 counts 1, U+4E2D counts 2 and U+1F600 counts 4, so together they
// have length 8.
int StringValidUtil::WideLength(std::string_view value) {
    int n = 0;
    for (uint32_t cp : runtime::Utf8::CodePoints(value)) {
        if (cp <= 0xFF) {
            n += 1;
        } else if (cp <= 0xFFFF) {
            n += 2;
        } else {
            n += 4;  // two UTF-16 units
        }
    }
    return n;
}

bool StringValidUtil::IsLengthStr(std::string_view value, int begin, int end) {
    int length = WideLength(value);
    return length >= begin && length <= end;
}

bool DataValidUtil::IsGuid(std::string_view guid) {
    return Match(guid, kGuid, Regex::IgnoreCase);
}

bool DataValidUtil::IsPositiveInteger(std::string_view value) {
    return Match(value, kPositiveInteger);
}

bool DataValidUtil::IsInt32(std::string_view value) {
    return Match(value, kInt32);
}

bool DataValidUtil::IsDouble(std::string_view value) {
    return Match(value, kDouble);
}

bool DataValidUtil::IsDouble(std::string_view value, double minValue, double maxValue, int digit) {
    if (value.empty()) return false;
    std::string pattern = R"re(^\d[.]?\d)re";
    if (digit > 0) {
        pattern += '{';
        pattern += std::to_string(digit);
        pattern += '}';
    } else {
        pattern += "{0,10}";
    }
    pattern += '$';
    if (!Regex(pattern).IsMatch(value)) return false;
    double d = 0;
    // from_chars ignores the locale, so "." is the decimal point everywhere, and it takes explicit
    // bounds, so the view needs no terminating null.
    auto r = std::from_chars(value.data(), value.data() + value.size(), d);
    if (r.ec != std::errc()) return false;
    // Both limits are inclusive.
    return d >= minValue && d <= maxValue;
}

bool DataValidUtil::IsInteger(std::string_view value) {
    return Match(value, kInteger);
}

bool DataValidUtil::IsUnicode(std::string_view value) {
    return Match(value, kLink);
}

bool DataValidUtil::IsDecimal(std::string_view value) {
    return Match(value, kDecimal);
}

}  // namespace vorn::chat
