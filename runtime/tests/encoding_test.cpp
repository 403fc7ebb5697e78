#include <gtest/gtest.h>

#include "runtime/encoding/Base64.h"
#include "runtime/encoding/Gzip.h"
#include "runtime/encoding/Regex.h"

using namespace vorn::runtime;

TEST(Base64Test, RoundTripsAndRefusesBadText) {
    struct Case {
        std::string plain, encoded;
    } cases[] = {{"", ""},        {"f", "Zg=="},          {"fo", "Zm8="},
                 {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {std::string("\0\xff\x10", 3), "AP8Q"}};
    for (auto& c : cases) {
        EXPECT_EQ(Base64::Encode(c.plain), c.encoded);
        EXPECT_EQ(Base64::Decode(c.encoded), c.plain);
    }
    for (const char* bad : {"Zg=", "Z===", "Zg==Zg==", "Zm9v!A==", "=Zm9"})
        EXPECT_FALSE(Base64::Decode(bad).has_value()) << bad;
}

TEST(RegexTest, UnicodeClassesGroupsAndReplace) {
    EXPECT_TRUE(Regex::IsMatch("中文abc", R"(^[\p{Han}a-z]+$)"));
    EXPECT_FALSE(Regex::IsMatch("中文 abc", R"(^[\p{Han}a-z]+$)"));
    EXPECT_TRUE(Regex::IsMatch("ABC", "^abc$", Regex::IgnoreCase));
    auto m = Regex(R"((\d+)-(\d+)?)").Match("x 12- y");
    ASSERT_TRUE(m);
    EXPECT_EQ((*m)[1], "12");
    EXPECT_EQ((*m)[2], "");
    EXPECT_EQ(Regex(R"(\d)").Matches("a1b22"), (std::vector<std::string>{"1", "2", "2"}));
    EXPECT_EQ(Regex(R"((\w+)@)").Replace("ab@ cd@", "<$1>"), "<ab> <cd>");
    // Invalid UTF-8 in the subject matches nothing but does not hide the valid rest.
    EXPECT_TRUE(Regex::IsMatch("\xff\xfe token", "token"));
    EXPECT_FALSE(Regex::IsMatch("\xff", R"(^\p{Han}$)"));
    Regex broken("(");
    EXPECT_FALSE(broken.valid());
    EXPECT_FALSE(broken.error().empty());
    EXPECT_FALSE(broken.IsMatch("("));
}

#include "runtime/encoding/Utf8.h"

TEST(Utf8Test, DecodesValidSequencesAndRefusesMalformedOnes) {
    struct Case {
        std::string bytes;
        size_t length;
        char32_t cp;
    } cases[] = {
        {"A", 1, U'A'},
        {"\xC3\xA9", 2, U'é'},
        {"\xE4\xB8\xAD", 3, U'中'},
        {"\xF0\x9F\x98\x80", 4, U'😀'},
        {"\xC0\xAF", 0, 0},          // overlong
        {"\xE0\x80\xAF", 0, 0},      // overlong
        {"\xED\xA0\x80", 0, 0},      // surrogate
        {"\xF4\x90\x80\x80", 0, 0},  // past U+10FFFF
        {"\xE4\xB8", 0, 0},          // truncated
        {"\x80", 0, 0},              // lone continuation
    };
    for (auto& c : cases) {
        char32_t cp = 0;
        EXPECT_EQ(Utf8::Decode(c.bytes, 0, cp), c.length) << c.bytes;
        if (c.length) {
            EXPECT_EQ(cp, c.cp);
            std::string back;
            Utf8::Append(back, cp);
            EXPECT_EQ(back, c.bytes);
        }
    }
    std::string out;
    Utf8::Append(out, 0xD800);
    Utf8::Append(out, 0x110000);
    EXPECT_EQ(out, "\xEF\xBF\xBD\xEF\xBF\xBD");
}

#include "runtime/encoding/SecretMask.h"

TEST(SecretMaskTest, MasksEveryFormAndKeepsTheRest) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {R"({"token":"abc","uid":"1"})", R"({"token":"***","uid":"1"})"},
        {R"({"m":"{\"accessToken\":\"in\"}"})", R"({"m":"{\"accessToken\":\"***\"}"})"},
        {"url?apiToken=abc&x=1", "url?apiToken=***&x=1"},
        {"ProductKey: k-123, next", "ProductKey: ***, next"},
        {"Authorization: Bearer abc.def", "Authorization: Bearer ***"},
        {"x-sign='s1' ok", "x-sign='***' ok"},
        {"{\"token\":\"\xff\xfe", "{\"token\":\"***"},
        {"\xff token=abc", "\xff token=***"},
        {"design=ok tokens are fine", "design=ok tokens are fine"},
        {"nothing here", "nothing here"},
    };
    for (auto& c : cases) EXPECT_EQ(SecretMask::Scrub(c.in), c.out) << c.in;
}

TEST(GzipTest, InflatesWithinTheCapAndRefusesDamagedStreams) {
    std::vector<uint8_t> plain(100000);
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(i * 7 % 251);
    const auto packed = Gzip::Deflate(plain);
    ASSERT_GT(packed.size(), 18u);

    auto whole = Gzip::Inflate(packed, plain.size());
    ASSERT_TRUE(whole.ok()) << whole.message();
    EXPECT_EQ(*whole, plain);
    EXPECT_EQ(Gzip::Inflate(packed, plain.size() - 1).code(), Gzip::kTooLarge);

    // Two members back to back read as one text; the empty body inflates to nothing.
    auto twice = packed;
    const auto empty = Gzip::Deflate({});
    twice.insert(twice.end(), empty.begin(), empty.end());
    twice.insert(twice.end(), packed.begin(), packed.end());
    auto both = Gzip::Inflate(twice, 2 * plain.size());
    ASSERT_TRUE(both.ok()) << both.message();
    EXPECT_EQ(both->size(), 2 * plain.size());
    EXPECT_TRUE(Gzip::Inflate(empty, 0).ok());

    std::vector<uint8_t> cut(packed.begin(), packed.end() - 5);
    EXPECT_EQ(Gzip::Inflate(cut, plain.size()).code(), Gzip::kTruncated);
    std::vector<uint8_t> trailing = packed;
    trailing.push_back('x');
    EXPECT_EQ(Gzip::Inflate(trailing, plain.size()).code(), Gzip::kNotGzip);
    const std::vector<uint8_t> notGzip = {'h', 'e', 'l', 'l', 'o', 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Gzip::Inflate(notGzip, 100).code(), Gzip::kNotGzip);
    auto flipped = packed;
    flipped[packed.size() / 2] ^= 0xff;
    EXPECT_FALSE(Gzip::Inflate(flipped, plain.size()).ok());
}
