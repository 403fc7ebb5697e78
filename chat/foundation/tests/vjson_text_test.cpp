/*
 * Pins down how JSON text becomes a value graph and how that graph is written back. The main table
 * reads each text, inspects the value, serializes it, then reads and writes the result again to
 * show that the written form is stable. Other tests cover input that fails outright, the writer's
 * handling of C++ types and escapes, and getters that convert loosely typed members. Much
 * malformed input is not a failure but reads as null, so the tests keep those two outcomes apart.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "chat/foundation/codes/CsdkChatCode.h"
#include "chat/foundation/json/VJsonText.h"

namespace vorn::chat {
namespace {

using K = VJsonValue::Kind;

// A failed read is recorded with its error, and a null value is returned so that the caller can
// carry on.
VJsonValue Read(std::string_view text) {
    std::string error;
    auto v = VJsonText::Deserialize(text, &error);
    EXPECT_TRUE(v.has_value()) << text << ": " << error;
    return v.value_or(VJsonValue());
}

// Reads, checks the value, and writes it back: the written text is `written` (the input
// when empty).
struct ReadCase {
    const char* text;
    // An ASSERT inside the lambda leaves only the lambda; the loop still goes on to serialize the
    // value.
    std::function<void(const VJsonValue&)> check;
    const char* written;
};

TEST(VJsonTextTest, ReadAndRoundTripTable) {
    const ReadCase cases[] = {
        {"[1,2.5,-3,4000000000,true,null,\"x\"]",
         [](const VJsonValue& v) {
             const auto& l = v.AsList();
             // Guards the indexing below, which would run past the end of a shorter list.
             ASSERT_EQ(l.size(), 7u);
             EXPECT_EQ(l[0].kind(), K::Int32);
             EXPECT_EQ(l[0].AsInt32(), 1);
             EXPECT_EQ(l[1].AsFloat(), 2.5f);
             EXPECT_EQ(l[2].AsInt32(), -3);
             // Too wide for 32 bits: kept whole as a 64-bit integer.
             EXPECT_EQ(l[3].kind(), K::Int64);
             EXPECT_EQ(l[3].AsInt64(), 4000000000);
             EXPECT_TRUE(l[4].AsBool());
             EXPECT_TRUE(l[5].IsNull());
             EXPECT_EQ(l[6].AsString(), "x");
         },
         ""},
        {"{\"time\":1714380000123,\"id\":9223372036854775807,\"big\":18446744073709551615}",
         [](const VJsonValue& v) {
             EXPECT_EQ(v.AsMap().Find("time")->AsInt64(), 1714380000123);
             EXPECT_EQ(v.AsMap().Find("id")->AsInt64(), INT64_MAX);
             // 18446744073709551615 is 2^64 - 1, too large for a signed 64-bit integer, so the
             // unsigned kind is used. The id before it is exactly INT64_MAX and still fits.
             EXPECT_EQ(v.AsMap().Find("big")->kind(), K::UInt64);
         },
         ""},
        {"[123456789012345678901234567890,-,1e5,1.2.3,007]",
         [](const VJsonValue& v) {
             const auto& l = v.AsList();
             EXPECT_EQ(l[0].kind(), K::Int32);  // does not parse at any width: 0
             EXPECT_EQ(l[0].AsInt32(), 0);
             EXPECT_EQ(l[1].AsInt32(), 0);
             EXPECT_EQ(l[2].AsInt32(), 0);  // exponent without a dot
             // The dot makes this a floating value, yet the failed parse still gives zero, written
             // back as 0.
             EXPECT_EQ(l[3].AsDouble(), 0.0);
             // Leading zeros are accepted and read as decimal, so 007 is written back as 7.
             EXPECT_EQ(l[4].AsInt32(), 7);
         },
         "[0,0,0,0,7]"},
        {"[3.141592653589793,0.1,1.5e3,-0.5]",
         [](const VJsonValue& v) {
             const auto& l = v.AsList();
             EXPECT_EQ(l[0].AsDouble(), 3.141592653589793);  // double precision kept
             EXPECT_EQ(l[1].AsDouble(), 0.1);
             EXPECT_EQ(l[2].AsDouble(), 1500.0);
         },
         "[3.141592653589793,0.1,1500,-0.5]"},
        {"{\"a\":1,\"b\":true,\"a\":2}",
         [](const VJsonValue& v) {
             const auto& m = v.AsMap();
             ASSERT_EQ(m.size(), 2u);
             // The second "a" replaces the value but keeps the first one's place, so "a" is still
             // written before "b".
             EXPECT_EQ(m.begin()->first, "a");
             EXPECT_EQ(m.Find("a")->AsInt32(), 2);
         },
         "{\"a\":2,\"b\":true}"},
        {"{\"a\" 1}", [](const VJsonValue& v) { EXPECT_TRUE(v.IsNull()); }, "null"},
        {"[1, nope]", [](const VJsonValue& v) { EXPECT_TRUE(v.IsNull()); }, "null"},
        {"[1 ", [](const VJsonValue& v) { EXPECT_TRUE(v.IsNull()); }, "null"},
        {"   ", [](const VJsonValue& v) { EXPECT_TRUE(v.IsNull()); }, "null"},
        {"[:]", [](const VJsonValue& v) { EXPECT_TRUE(v.IsNull()); }, "null"},
        // An unknown escape drops the backslash and its character.
        {"\"a\\qbc\"", [](const VJsonValue& v) { EXPECT_EQ(v.AsString(), "abc"); }, "\"abc\""},
        {"\"q\\\"\\\\\\/\\b\\f\\n\\r\\t\\u00e9\\ud83d\\ude00\"",
         [](const VJsonValue& v) { EXPECT_EQ(v.AsString(), "q\"\\/\b\f\n\r\té😀"); },
         "\"q\\\"\\\\/\\b\\f\\n\\r\\té😀\""},
        {"\"unterminated", [](const VJsonValue& v) { EXPECT_EQ(v.AsString(), "unterminated"); },
         "\"unterminated\""},
        {"{\"n\":{\"l\":[[],{}]}} trailing",
         [](const VJsonValue& v) { EXPECT_TRUE(v.AsMap().Find("n")->IsMap()); },
         "{\"n\":{\"l\":[[],{}]}}"},
        {"\u00a0\u3000 true", [](const VJsonValue& v) { EXPECT_TRUE(v.AsBool()); }, "true"},
        // A floating value written in exponent form keeps a dot, or it would read back as 0.
        {"[1.0e-7,1.0E21]",
         [](const VJsonValue& v) { EXPECT_DOUBLE_EQ(v.AsList()[1].AsDouble(), 1e21); },
         "[1.0e-07,1.0e+21]"},
        // So does a whole one past the 64-bit integers; within them it reads as an integer.
        {"[18446770443709551615.,-9223372036854777856.0,4.0]",
         [](const VJsonValue& v) {
             // Doubles of this size are 4096 apart, so the text rounds to 18446770443709550592,
             // the number written back.
             EXPECT_DOUBLE_EQ(v.AsList()[0].AsDouble(), 1.844677044370955e19);
         },
         "[18446770443709550592.0,-9223372036854777856.0,4]"},
    };
    for (const auto& c : cases) {
        // Adds the input text to failures raised inside Read and the check lambda, which could not
        // otherwise be tied to a row.
        SCOPED_TRACE(c.text);
        VJsonValue v = Read(c.text);
        c.check(v);
        std::string expected = *c.written ? c.written : c.text;
        EXPECT_EQ(VJsonText::Serialize(v), expected);
        // The written form reads back to a graph that writes the same text.
        EXPECT_EQ(VJsonText::Serialize(Read(expected)), expected);
    }
}

TEST(VJsonTextTest, FailuresAreValues) {
    const char* failing[] = {"", "[1", "{\"a\":1", "{\"a\"", "[", "\"\\uZZZZ\"", "\"\\u12"};
    for (const char* text : failing) {
        std::string error;
        EXPECT_FALSE(VJsonText::Deserialize(text, &error).has_value()) << text;
        EXPECT_FALSE(error.empty()) << text;
        // Read reports the same failure as a result object, with a fixed code and the same message
        // that Deserialize puts in error.
        auto read = VJsonText::Read(text);
        ASSERT_FALSE(read.ok()) << text;
        EXPECT_EQ(read.code(), VJsonText::kReadFailed);
        EXPECT_EQ(read.message(), error);
    }
    // A default string_view has a null data pointer, and it reads successfully as a null value.
    EXPECT_TRUE(VJsonText::Deserialize(std::string_view())->IsNull());
    std::string deep(100000, '[');
    // The depth limit must stop this before the unclosed brackets do, so the message names nesting
    // and not an early end.
    EXPECT_EQ(VJsonText::Read(deep).message(), "json nesting too deep");

    // Malformed objects side by side are nulls, not nesting: each one gives its level back.
    std::string flat = "[";
    for (int i = 0; i < VJsonText::kMaxDepth + 100; ++i) flat += "{\"a\" 1},";
    flat += "]";
    auto read = VJsonText::Deserialize(flat);
    ASSERT_TRUE(read.has_value());
    // Either shape is accepted; what matters is that more than kMaxDepth sibling objects do not
    // trip the depth limit.
    EXPECT_TRUE(read->IsNull() || read->GetList());
}

TEST(VJsonTextTest, WriterForms) {
    VJsonMap m;
    // An enum value is written as its name in quotes, not as its number.
    m.Set("code", CsdkChatCode::CODE_ERROR);
    m.Set("msg", "bad \"x\"");
    EXPECT_EQ(VJsonText::Serialize(m), "{\"code\":\"CODE_ERROR\",\"msg\":\"bad \\\"x\\\"\"}");

    // The C++ type decides the form: int8_t is written as a number but char as a string. 0.1f is
    // written as 0.1, without the extra digits that widening it to double would show, and the
    // whole number 1.0 loses its dot.
    VJsonList l{1.5f,
                7,
                int8_t{-8},
                uint16_t{9},
                int64_t{1714380000123},
                0.1,
                1.0,
                'c',
                uint64_t{18446744073709551615ull},
                0.1f,
                nullptr};
    EXPECT_EQ(VJsonText::Serialize(l),
              "[1.5,7,-8,9,1714380000123,0.1,1,\"c\",18446744073709551615,0.1,null]");

    VJsonValue text("é\x01\x7f\"");
    // By default only the control character below the space is escaped here, besides the quote; é
    // and 0x7f go out unchanged.
    EXPECT_EQ(VJsonText::Serialize(text), "\"é\\u0001\x7f\\\"\"");
    // This switch is static and affects later Serialize calls, so it has to be set back to false
    // at the end of the test.
    VJsonText::SetUnicodeStr(true);
    EXPECT_EQ(VJsonText::Serialize(text), "\"\\u00e9\\u0001\\u007f\\\"\"");
    // A character beyond U+FFFF needs two escapes, its UTF-16 surrogate pair.
    EXPECT_EQ(VJsonText::Serialize(VJsonValue("😀")), "\"\\ud83d\\ude00\"");
    VJsonText::SetUnicodeStr(false);
}

TEST(VJsonTextTest, TypedGetters) {
    auto v = Read(
        "{\"i\":7,\"d\":2.5,\"d2\":3.5,\"s\":\" 42 \",\"b\":true,\"n\":null,\"o\":{\"x\":1},"
        "\"big\":4000000000,\"bad\":\"x1\",\"l\":[1]}");
    // The map belongs to v, so v must outlive every use of this pointer.
    const VJsonMap* m = v.GetMap();
    EXPECT_EQ(VJsonTextUtil::OptInt(m, "i", -1), 7);
    EXPECT_EQ(VJsonTextUtil::OptInt(m, "d", -1), 2);  // halves to even
    EXPECT_EQ(VJsonTextUtil::OptInt(m, "d2", -1), 4);
    // Spaces around a number held in a string are ignored.
    EXPECT_EQ(VJsonTextUtil::OptInt(m, "s", -1), 42);
    EXPECT_EQ(VJsonTextUtil::OptInt(m, "b", -1), 1);
    // A member that is present but null gives 0, not the default. The default is for an absent
    // key, an empty key or a null map, as the next three checks show.
    EXPECT_EQ(VJsonTextUtil::OptInt(m, "n", -1), 0);
    EXPECT_EQ(VJsonTextUtil::OptInt(m, "absent", -1), -1);
    EXPECT_EQ(VJsonTextUtil::OptInt(m, "", -1), -1);
    EXPECT_EQ(VJsonTextUtil::OptInt(nullptr, "i", -1), -1);
    EXPECT_EQ(VJsonTextUtil::OptInt64(m, "big", 0), 4000000000);
    // 4000000000 exceeds INT32_MAX, 2147483647, so the getter raises instead of wrapping to
    // -294967296.
    EXPECT_THROW(VJsonTextUtil::OptInt(m, "big", 0), VJsonException);
    EXPECT_THROW(VJsonTextUtil::OptInt16(m, "big", 0), VJsonException);
    EXPECT_THROW(VJsonTextUtil::OptInt(m, "bad", 0), VJsonException);
    EXPECT_THROW(VJsonTextUtil::OptInt(m, "l", 0), VJsonException);
    EXPECT_EQ(VJsonTextUtil::OptObj(m, "o")->Find("x")->AsInt32(), 1);
    // Null gives a null pointer, while a member of another kind, such as the number below, raises.
    EXPECT_EQ(VJsonTextUtil::OptObj(m, "n"), nullptr);
    EXPECT_THROW(VJsonTextUtil::OptObj(m, "i"), VJsonException);
    // A bool becomes "True" with a capital, unlike the lower-case true of JSON text.
    EXPECT_EQ(VJsonTextUtil::OptString(m, "b", "def"), "True");
    EXPECT_EQ(VJsonTextUtil::OptString(m, "d", "def"), "2.5");
    // As with OptInt, a null member does not fall back to the default: it gives an empty string.
    EXPECT_EQ(VJsonTextUtil::OptString(m, "n", "def"), "");
    EXPECT_EQ(VJsonTextUtil::OptString(m, "absent", "def"), "def");
    // OptString also accepts a pointer to a plain string map, with the same default for an absent
    // key.
    std::map<std::string, std::string> texts{{"k", "v"}};
    EXPECT_EQ(VJsonTextUtil::OptString(&texts, "k", "def"), "v");
    EXPECT_EQ(VJsonTextUtil::OptString(&texts, "z", "def"), "def");
}

}  // namespace
}  // namespace vorn::chat
