#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/text/TimeZone.h"

namespace vorn::chat {

// Text checks offered to the game; the connection service checks its service address with
// IsHttpUrl. Every check answers false for an empty text unless it says otherwise. Patterns
// are PCRE2 in UTF mode with Unicode classes; stateless, any thread.
class StringValidUtil {
public:
    // One character of the Base64 alphabet anywhere suffices.
    static bool IsBase64String(std::string_view value);
    // Dotted version numbers with up to length+2 parts ("^" and "$" in the value are dropped).
    static bool IsVersion(std::string_view value, int length);
    static bool IsChinese(std::string_view value);
    static bool IsContainsChinese(std::string_view value);
    static bool IsContainsNumber(std::string_view value);
    static bool IsNormalChar(std::string_view value);
    // Ends in "." and one of the postfixes, ignoring case (each postfix is a pattern).
    static bool IsPostfix(std::string_view value, const std::vector<std::string>& postfixs);
    // Some character occurs more than once.
    static bool IsRepeat(std::string_view value);
    // isRegex: the strict "yyyy-M-d H:m:s" pattern; else any common date and time form.
    static bool IsDate(std::string_view value, bool isRegex);
    static bool IsDate(std::string_view value, std::string_view format);
    static bool IsDateTimeMin(std::string_view value, runtime::LocalDateTime min);
    static bool IsDateTimeMax(std::string_view value, runtime::LocalDateTime max);
    // Upper-case only: 00-1A-2B-3C-4D-5E or 001A2B3C4D5E.
    static bool IsMac(std::string_view value);
    // Exactly a dotted IPv4 address, each part 0 to 255.
    static bool IsIpAddress(std::string_view value);
    static bool IsEmail(std::string_view value, bool isRestrict);
    static bool HasEmail(std::string_view value, bool isRestrict);
    static bool IsHttpUrl(std::string_view value);
    static bool IsUri(std::string_view value);
    static bool IsMainDomain(std::string_view value);
    // The length with every character outside U+0000..U+00FF counted twice (per UTF-16
    // unit), within begin and end inclusive.
    static bool IsLengthStr(std::string_view value, int begin, int end);
    // The length IsLengthStr compares.
    static int WideLength(std::string_view value);
};

class DataValidUtil {
public:
    static bool IsGuid(std::string_view guid);
    static bool IsPositiveInteger(std::string_view value);
    static bool IsInt32(std::string_view value);
    static bool IsDouble(std::string_view value);
    static bool IsDouble(std::string_view value, double minValue, double maxValue, int digit);
    static bool IsInteger(std::string_view value);
    static bool IsUnicode(std::string_view value);
    static bool IsDecimal(std::string_view value);
};

}  // namespace vorn::chat
