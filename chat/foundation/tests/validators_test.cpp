/*
 * Runs the string and data validators over a table of accepted and refused inputs, then checks
 * date limits and display width separately. Each row pairs a callable with one value and the
 * expected answer, and a single loop evaluates them all. Validators that need more arguments are
 * wrapped in lambdas, so every callable takes just the text.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "chat/foundation/utils/DateTimeFields.h"
#include "chat/foundation/utils/StringValidUtil.h"

namespace vorn::chat {
namespace {

// std::function lets plain static functions and the lambdas share one column. The value is a C
// string, so the text handed to the validator ends at its first zero byte.
struct Check {
    const char* rule;
    std::function<bool(std::string_view)> check;
    const char* value;
    bool expected;
};

using S = StringValidUtil;
using D = DataValidUtil;

TEST(Validators, Table) {
    // With 2 as the argument, three and four parts pass, while one part and five parts are
    // refused.
    auto version2 = [](std::string_view v) { return S::IsVersion(v, 2); };
    auto email = [](std::string_view v) { return S::IsEmail(v, false); };
    // The strict form accepts a quoted local part and a bracketed IP address, but refuses two dots
    // in a row as in "a..b".
    auto strict = [](std::string_view v) { return S::IsEmail(v, true); };
    auto dateRx = [](std::string_view v) { return S::IsDate(v, true); };
    // Passing false admits more layouts, such as a date alone, slashes or a 12-hour time with PM.
    // The calendar still counts: 2024-02-30 is refused.
    auto dateAny = [](std::string_view v) { return S::IsDate(v, false); };
    auto dateFmt = [](std::string_view v) {
        // The explicit string_view matters: a bare literal would convert to bool in preference to
        // string_view and select the overload used above.
        return S::IsDate(v, std::string_view("yyyy/MM/dd HH:mm"));
    };
    auto dateShortYear = [](std::string_view v) {
        return S::IsDate(v, std::string_view("yy/MM/dd"));
    };
    // The endings are patterns and case is ignored, so "jpe?g" accepts "a.JPEG".
    auto postfix = [](std::string_view v) { return S::IsPostfix(v, {"png", "jpe?g"}); };
    // Both limits are inclusive and measure width, not characters. "a中b" is 1 + 2 + 1 = 4 and
    // passes, while three Chinese characters make 6 and fail.
    auto len = [](std::string_view v) { return S::IsLengthStr(v, 2, 4); };
    // The last argument is an exact number of decimals: "1.25" passes, but "1.2" fails although it
    // lies within 0.5 to 5.0.
    auto dbl = [](std::string_view v) { return D::IsDouble(v, 0.5, 5.0, 2); };
    // Not every rule has to match the whole text: Base64 accepts "!!a!!" for the one letter
    // inside, and Guid finds its value between "x " and " y". IsDouble is overloaded, so the cast
    // names the one-argument form, which std::function could not choose by itself; that form takes
    // "1.5" and refuses "1.55".
    const Check checks[] = {
        {"Base64", S::IsBase64String, "!!a!!", true},
        {"Base64", S::IsBase64String, "!!!", false},
        {"Base64", S::IsBase64String, "", false},
        {"Version", version2, "1.2.3", true},
        {"Version", version2, "^1.2.3.4$", true},
        {"Version", version2, "1.2.3.4.5", false},
        {"Version", version2, "1", false},
        {"Chinese", S::IsChinese, "中文", true},
        {"Chinese", S::IsChinese, "中a", false},
        {"ContainsChinese", S::IsContainsChinese, "a中b", true},
        {"ContainsNumber", S::IsContainsNumber, "ab1", true},
        {"ContainsNumber", S::IsContainsNumber, "abc", false},
        {"NormalChar", S::IsNormalChar, "--_--", true},
        {"NormalChar", S::IsNormalChar, "--", false},
        {"Postfix", postfix, "a.JPEG", true},
        {"Postfix", postfix, "a.gif", false},
        {"Repeat", S::IsRepeat, "abca", true},
        {"Repeat", S::IsRepeat, "中文", false},
        {"Repeat", S::IsRepeat, "中中", true},
        {"Mac", S::IsMac, "00-1A-2B-3C-4D-5E", true},
        {"Mac", S::IsMac, "001A2B3C4D5E", true},
        {"Mac", S::IsMac, "00-1a-2b-3c-4d-5e", false},
        {"Mac", S::IsMac, "001a2b3c4d5e", false},
        {"Ip", S::IsIpAddress, "10.0.0.1", true},
        {"Ip", S::IsIpAddress, "255.255.255.255", true},
        {"Ip", S::IsIpAddress, "0.0.0.0", true},
        {"Ip", S::IsIpAddress, "999.999.999.999", false},
        {"Ip", S::IsIpAddress, "256.1.1.1", false},
        {"Ip", S::IsIpAddress, "1.2.3", false},
        {"Ip", S::IsIpAddress, "1.2.3.4.5", false},
        {"Ip", S::IsIpAddress, "1.2.3.4\n", false},
        {"Ip", S::IsIpAddress, "١.٢.٣.٤", false},  // other digits
        {"Email", email, "a.b@mail.example.com", true},
        {"Email", email, "a@b", false},
        {"EmailStrict", strict, "first.last@example.com", true},
        {"EmailStrict", strict, "\"quoted name\"@example.com", true},
        {"EmailStrict", strict, "a..b@example.com", false},
        {"EmailStrict", strict, "user@[10.0.0.1]", true},
        {"HttpUrl", S::IsHttpUrl, "http://127.0.0.1:8080/api", true},
        {"HttpUrl", S::IsHttpUrl, "HTTPS://chat.example.com/v1?x=1", true},
        {"HttpUrl", S::IsHttpUrl, "http://localhost:9000", true},
        {"HttpUrl", S::IsHttpUrl, "ftp://example.com", false},
        {"HttpUrl", S::IsHttpUrl, "http://exa mple.com", false},
        {"Uri", S::IsUri, "example.com/a?b=c", true},
        {"Uri", S::IsUri, "https://example.com:443/x", true},
        {"Uri", S::IsUri, "mailto:a@b.com", true},
        {"Uri", S::IsUri, "http://bad host.com", false},
        {"Uri", S::IsUri, "localhost", false},
        {"Uri", S::IsUri, "https://example.com:99999", false},
        {"MainDomain", S::IsMainDomain, "https://www.example.com", true},
        {"MainDomain", S::IsMainDomain, "ftp://example.com", false},
        {"DateRegex", dateRx, "2023-5-7 9:05:00", true},
        {"DateRegex", dateRx, "2023-02-29 10:00:00", false},
        {"DateRegex", dateRx, "2024-02-29 10:00:00", true},
        {"DateRegex", dateRx, "2023-04-31 10:00:00", false},
        {"DateAny", dateAny, "2024-01-05", true},
        {"DateAny", dateAny, "2024/1/5 13:45:10", true},
        {"DateAny", dateAny, "1/5/2024 1:45 PM", true},
        {"DateAny", dateAny, "2024-02-30", false},
        {"DateAny", dateAny, "yesterday", false},
        {"DateFormat", dateFmt, "2024/01/05 13:45", true},
        {"DateFormat", dateFmt, "2024-01-05 13:45", false},
        {"DateFormat", dateShortYear, "49/02/28", true},
        {"DateFormat", dateShortYear, "4x/02/28", false},
        {"LengthStr", len, "ab", true},
        {"LengthStr", len, "a中b", true},     // 4
        {"LengthStr", len, "中文中", false},  // 6
        {"LengthStr", len, "a", false},
        {"LengthStr", len, "é中", true},  // é is inside U+0000..U+00FF: 3
        {"Guid", D::IsGuid, "x 3F2504E0-4F89-11D3-9A0C-0305E82C3301 y", true},
        {"Guid", D::IsGuid, "3f2504e04f8911d39a0c0305e82c3301", true},
        {"Guid", D::IsGuid, "3F2504E0", false},
        {"PositiveInteger", D::IsPositiveInteger, "120", true},
        {"PositiveInteger", D::IsPositiveInteger, "012", false},
        {"Int32", D::IsInt32, "0123", true},
        {"Int32", D::IsInt32, "", false},
        {"Double", static_cast<bool (*)(std::string_view)>(D::IsDouble), "1.5", true},
        {"Double", static_cast<bool (*)(std::string_view)>(D::IsDouble), "1.55", false},
        {"DoubleRange", dbl, "1.25", true},
        {"DoubleRange", dbl, "0.25", false},
        {"DoubleRange", dbl, "1.2", false},
        {"Integer", D::IsInteger, "-42", true},
        {"Integer", D::IsInteger, "4.2", false},
        {"Unicode", D::IsUnicode, "https://example.com/a?b=1", true},
        {"Unicode", D::IsUnicode, "gopher://example.com", false},
        {"Decimal", D::IsDecimal, "12.5", true},
        {"Decimal", D::IsDecimal, ".5", false},
    };
    for (const auto& c : checks) {
        // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the streamed
        // rule and value identify the row.
        EXPECT_EQ(c.check(c.value), c.expected) << c.rule << " '" << c.value << "'";
    }
}

TEST(Validators, DateBounds) {
    // One bound serves as the minimum in the first two checks and as the maximum in the next two.
    auto min = DateTimeFields{2024, 1, 1, 0, 0, 0, 0}.ToLocal();
    // The minimum is inclusive: a time equal to it passes, and one second earlier fails.
    EXPECT_TRUE(S::IsDateTimeMin("2024-01-01 00:00:00", min));
    EXPECT_FALSE(S::IsDateTimeMin("2023-12-31 23:59:59", min));
    EXPECT_TRUE(S::IsDateTimeMax("2023-12-31", min));
    // Text that is not a date gives false instead of raising.
    EXPECT_FALSE(S::IsDateTimeMax("not a date", min));
    // The letter counts 1 and the emoji 4, which agrees with 2 for each half of its UTF-16
    // surrogate pair.
    EXPECT_EQ(S::WideLength("a😀"), 5);
}

}  // namespace
}  // namespace vorn::chat
