/*
 * Drives the text and byte codecs with fixed inputs: Base64, regular expressions, UTF-8, UTF-16
 * escapes, secret masking and gzip. Good input is paired with its exact result, and bad input
 * shows how a failure is told: an empty optional, a length of 0, an error code, or U+FFFD in place
 * of what cannot be read. Base64, UTF-8 and gzip data are also turned back and compared with what
 * went in. No test relies on state left by another.
 */
#include <gtest/gtest.h>

#include "runtime/encoding/Base64.h"
#include "runtime/encoding/Gzip.h"
#include "runtime/encoding/Regex.h"
#include "runtime/encoding/Utf16.h"
#include "runtime/encoding/Utf8.h"

using namespace vorn::runtime;

TEST(Base64Test, RoundTripsAndRefusesBadText) {
    // The explicit length 3 in the last row keeps the leading zero byte, which would otherwise end
    // the string. The bits of 00 ff 10 regroup into sixes as 0, 15, 60 and 16, which are A, P, 8
    // and Q.
    struct Case {
        std::string plain, encoded;
    } cases[] = {{"", ""},        {"f", "Zg=="},          {"fo", "Zm8="},
                 {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {std::string("\0\xff\x10", 3), "AP8Q"}};
    for (auto& c : cases) {
        EXPECT_EQ(Base64::Encode(c.plain), c.encoded);
        EXPECT_EQ(Base64::Decode(c.encoded), c.plain);
    }
    // Padding that is too short, too long, in front or in the middle is refused, as is a character
    // outside the alphabet; the valid part is not returned.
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
    // The optional second group took no part in the match and reads as an empty text.
    EXPECT_EQ((*m)[2], "");
    EXPECT_EQ(Regex(R"(\d)").Matches("a1b22"), (std::vector<std::string>{"1", "2", "2"}));
    EXPECT_EQ(Regex(R"((\w+)@)").Replace("ab@ cd@", "<$1>"), "<ab> <cd>");
    // Invalid UTF-8 in the subject matches nothing but does not hide the valid rest.
    EXPECT_TRUE(Regex::IsMatch("\xff\xfe token", "token"));
    EXPECT_FALSE(Regex::IsMatch("\xff", R"(^\p{Han}$)"));
    Regex broken("(");
    // A bad pattern does not throw from the constructor; the object holds the error text, and
    // matching with it gives false.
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
        // A length of 0 means refused, so there is no code point to compare. Accepted ones are
        // encoded again and must give the same bytes.
        if (c.length) {
            EXPECT_EQ(cp, c.cp);
            std::string back;
            Utf8::Append(back, cp);
            EXPECT_EQ(back, c.bytes);
        }
    }
    std::string out;
    // Half of a surrogate pair and a value past U+10FFFF have no UTF-8 form, so each is written as
    // U+FFFD, the bytes EF BF BD.
    Utf8::Append(out, 0xD800);
    Utf8::Append(out, 0x110000);
    EXPECT_EQ(out, "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(Utf8Test, WholeTextsReplaceEachMalformedByte) {
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case {
        std::string bytes;
        bool valid;
        std::string sanitized;
        std::vector<char32_t> codePoints;
    } cases[] = {
        {"", true, "", {}},
        {"a\xC3\xA9", true, "a\xC3\xA9", {U'a', U'é'}},
        {"\xE4\xB8x", false, fffd + fffd + "x", {0xFFFD, 0xFFFD, U'x'}},
        {"\xFF\xF0\x9F\x98\x80", false, fffd + "\xF0\x9F\x98\x80", {0xFFFD, U'😀'}},
    };
    // Replacement goes byte by byte: the cut-off E4 B8 yields two U+FFFD, although InvalidLength
    // below counts the same two bytes as one run.
    for (auto& c : cases) {
        EXPECT_EQ(Utf8::IsValid(c.bytes), c.valid) << c.bytes;
        EXPECT_EQ(Utf8::Sanitize(c.bytes), c.sanitized) << c.bytes;
        EXPECT_EQ(Utf8::CodePoints(c.bytes), c.codePoints) << c.bytes;
    }
    // The run that starts a sequence before its first wrong byte, for one U+FFFD per run.
    EXPECT_EQ(Utf8::InvalidLength("\xE4\xB8x", 0), 2u);
    EXPECT_EQ(Utf8::InvalidLength("\xED\xA0\x80", 0), 1u);  // a surrogate's second byte
    EXPECT_EQ(Utf8::InvalidLength("\x80", 0), 1u);
}

TEST(Utf16Test, EscapesReadPairsAndReplaceLoneSurrogates) {
    struct Case {
        std::string text;  // what follows a "\u"
        char32_t codePoint;
        size_t length;
    } cases[] = {
        {"00e9", U'é', 4},          {"D83D\\uDE00x", U'😀', 10},
        {"D83Dx", 0xFFFD, 4},        // a high half alone
        {"D83D\\u0041", 0xFFFD, 4},  // followed by an escape that is not a low half
        {"DE00", 0xFFFD, 4},         // a low half alone
        {"d83d\\ude00", U'😀', 10},  // either case of digits
    };
    for (auto& c : cases) {
        auto escape = Utf16::ReadEscape(c.text, 0);
        ASSERT_TRUE(escape.ok()) << c.text;
        EXPECT_EQ(escape->codePoint, c.codePoint) << c.text;
        EXPECT_EQ(escape->length, c.length) << c.text;
    }
    EXPECT_EQ(Utf16::ReadEscape("12", 0).code(), Utf16::kEscapeCutOff);
    EXPECT_EQ(Utf16::ReadEscape("12G4", 0).code(), Utf16::kEscapeNotHex);

    std::string out;
    // A code point past U+FFFF comes as two units, high half first. The last argument picks
    // upper-case or lower-case digits.
    Utf16::ForEachUnit(U'😀', [&](char16_t unit) { Utf16::AppendEscape(out, unit, true); });
    Utf16::ForEachUnit(U'é', [&](char16_t unit) { Utf16::AppendEscape(out, unit, false); });
    EXPECT_EQ(out, "\\uD83D\\uDE00\\u00e9");
}

#include "runtime/encoding/SecretMask.h"

TEST(SecretMaskTest, MasksEveryFormAndKeepsTheRest) {
    struct Case {
        std::string in, out;
    } cases[] = {
        // JSON, plain and escaped inside strings at any depth.
        {R"({"token":"abc","uid":"1"})", R"({"token":"***","uid":"1"})"},
        {R"({"accessToken" : "a\"b","x":2})", R"({"accessToken" : "***","x":2})"},
        {R"({"m":"{\"accessToken\":\"in\"}"})", R"({"m":"{\"accessToken\":\"***\"}"})"},
        // An earlier escaped value that holds a quote of its own.
        {R"({"m":"{\"say\":\"a \\\"q\\\" b\",\"token\":\"abc\"}"})",
         R"({"m":"{\"say\":\"a \\\"q\\\" b\",\"token\":\"***\"}"})"},
        {R"({"m":"{\"n\":\"{\\\"token\\\":\\\"abc\\\"}\"}"})",
         R"({"m":"{\"n\":\"{\\\"token\\\":\\\"***\\\"}\"}"})"},
        // Object and array values go whole.
        {R"({"token":{"a":"x","b":[1,"}"]},"uid":1})", R"({"token":***,"uid":1})"},
        {R"({"password":["p1","p2"],"n":2})", R"({"password":***,"n":2})"},
        {R"({"tokens":"keep","token":5})", R"({"tokens":"keep","token":***})"},
        // Names with \u escapes, any case and separators.
        {R"({"\u0074oken":"abc"})", R"({"\u0074oken":"***"})"},
        {R"({"m":"{\"\\u0074oken\":\"abc\"}"})", R"({"m":"{\"\\u0074oken\":\"***\"}"})"},
        {R"(msg:{"ACCESS_TOKEN":"z"})", R"(msg:{"ACCESS_TOKEN":"***"})"},
        {"X-Api-Key: k-1\r\napi-key=k2&app_key=k3", "X-Api-Key: ***\r\napi-key=***&app_key=***"},
        // Bare and quoted forms.
        {"url?apiToken=abc&x=1", "url?apiToken=***&x=1"},
        {"ProductKey: k-123, next", "ProductKey: ***, next"},
        {"x-sign='s1' ok", "x-sign='***' ok"},
        {"{'secret': 'v', 'n': 1}", "{'secret': '***', 'n': 1}"},
        // Every authorisation scheme keeps only its name.
        {"Authorization: Bearer abc.def", "Authorization: Bearer ***"},
        {"Authorization: Digest username=\"u\", response=\"r\"\nnext",
         "Authorization: Digest ***\nnext"},
        {"authorization: AWS4-HMAC-SHA256 Credential=k/1, Signature=s",
         "authorization: AWS4-HMAC-SHA256 ***"},
        {"Proxy-Authorization: tok123", "Proxy-Authorization: ***"},
        // Bytes that are not UTF-8, a value never closed.
        {"{\"token\":\"\xff\xfe", "{\"token\":\"***"},
        {"\xff token=a\xc3(b", "\xff token=***"},
        {R"({"password":"never closed, x:1)", R"({"password":"***)"},
        {R"({"password":{"never":"closed")", R"({"password":***)"},
        // What is no secret stays.
        {"design=ok tokens are fine", "design=ok tokens are fine"},
        {"nothing here \\\\ \"quoted\" it's", "nothing here \\\\ \"quoted\" it's"},
    };
    for (auto& c : cases) EXPECT_EQ(SecretMask::Scrub(c.in), c.out) << c.in;
}

TEST(SecretMaskTest, LongLinesAreMaskedInOnePass) {
    // Lines that made backtracking patterns take seconds, or give up and pass the secret on.
    const std::string underscores(200000, '_');
    EXPECT_EQ(SecretMask::Scrub(underscores + "token=abc"), underscores + "token=***");
    const std::string blob(1 << 20, 'A');
    // The value ends at the space. The later word sign has no colon or equals sign after it, so
    // the blob behind it stays.
    EXPECT_EQ(SecretMask::Scrub("x-sign=" + blob + " sign " + blob), "x-sign=*** sign " + blob);
    EXPECT_EQ(SecretMask::Scrub("{\"token\":\"" + blob + "\"}"), "{\"token\":\"***\"}");
    const std::string backslashes(1 << 20, '\\');
    EXPECT_EQ(SecretMask::Scrub(backslashes + "\"token\":\"s\""),
              backslashes + "\"token\":\"***\"");
    std::string quotes;
    // None of these quotes leads to a name with a value, so the text must come back unchanged.
    for (int i = 0; i < 100000; ++i) quotes += "\"a";
    EXPECT_EQ(SecretMask::Scrub(quotes), quotes);
}

TEST(GzipTest, InflatesWithinTheCapAndRefusesDamagedStreams) {
    std::vector<uint8_t> plain(100000);
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(i * 7 % 251);
    const auto packed = Gzip::Deflate(plain);
    // A gzip member has at least a 10-byte header and an 8-byte trailer, so more than 18 bytes
    // means there is a body between them.
    ASSERT_GT(packed.size(), 18u);

    auto whole = Gzip::Inflate(packed, plain.size());
    ASSERT_TRUE(whole.ok()) << whole.message();
    EXPECT_EQ(*whole, plain);
    // The cap is inclusive: a size equal to it passed above, and a cap one byte smaller gives an
    // error instead of a shortened result.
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

    // Dropping five bytes cuts into the 8-byte trailer, so the compressed data is whole but its
    // check values are not, and that still counts as truncated.
    std::vector<uint8_t> cut(packed.begin(), packed.end() - 5);
    EXPECT_EQ(Gzip::Inflate(cut, plain.size()).code(), Gzip::kTruncated);
    std::vector<uint8_t> trailing = packed;
    trailing.push_back('x');
    EXPECT_EQ(Gzip::Inflate(trailing, plain.size()).code(), Gzip::kNotGzip);
    const std::vector<uint8_t> notGzip = {'h', 'e', 'l', 'l', 'o', 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Gzip::Inflate(notGzip, 100).code(), Gzip::kNotGzip);
    // Damage in the middle can surface as a bad block or as a failed checksum, so the check asks
    // for a failure and names no code.
    auto flipped = packed;
    flipped[packed.size() / 2] ^= 0xff;
    EXPECT_FALSE(Gzip::Inflate(flipped, plain.size()).ok());
}
