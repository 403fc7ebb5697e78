/*
 * Pins down exact results of the VornCommon helpers and the XML reader and writer, from angle and
 * bit arithmetic to scene lookup, camera projection and tagged text. Pure functions are called
 * from plain tests, while fixtures prepare the state that file, time and scene helpers depend on:
 * a temporary folder, a fixed time zone with a set clock, an engine. Failures surface as
 * exceptions, as logged messages with a fallback value, or as results with a code and message, so
 * the expected strings are part of the contract. Several XML tests feed writer output back to the
 * reader, since both must agree on names and escapes.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <thread>

#include "engine/core/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/LogCapture.h"
#include "engine/core/SceneObject.h"
#include "runtime/common/VornCommon.h"
#include "runtime/common/VornXml.h"
#include "runtime/encoding/Base64.h"
#include "runtime/fuzz/XmlReaderHarness.h"
#include "runtime/tests/periph_fixture.h"
#include "runtime/text/VornDateFormatUtil.h"

using namespace vorn;
using namespace vorn::runtime;

namespace {

TEST(VornCommonTest, AnglesClampsAndBits) {
    // The result lies in [0, 360): -30 gains a full turn and becomes 330, while 720 loses two and
    // gives 0, not 360.
    EXPECT_FLOAT_EQ(VornCommon::SimplifyDegree_360(-30), 330);
    EXPECT_FLOAT_EQ(VornCommon::SimplifyDegree_360(720), 0);
    // The fold to [-90, 90] keeps the sine of the angle rather than its direction: 100 mirrors to
    // 180 - 100 = 80, 200 to 180 - 200 = -20, and 300 just loses a turn to become -60.
    struct Deg {
        float in, out;
    } d90[] = {{270, -90}, {90, 90}, {100, 80}, {200, -20}, {300, -60}, {-45, -45}};
    for (auto c : d90) EXPECT_FLOAT_EQ(VornCommon::SimplifyDegree_90(c.in), c.out) << c.in;
    // The step takes the shorter way round and stops at the target. From 350 to 10 is +20 across
    // zero, so a step of 5 gives 355; from 10 to 350 is -20, within the 30 allowed, so it lands on
    // 350. With 2 degrees to go, a step of 5 must not overshoot 12.
    struct Towards {
        float from, to, max, out;
    } towards[] = {
        {350, 10, 5, 355}, {10, 350, 30, 350}, {10, 20, 5, 15}, {10, 12, 5, 12}, {20, 10, 5, 15}};
    for (auto c : towards)
        EXPECT_FLOAT_EQ(VornCommon::DegreeTowards(c.from, c.to, c.max), c.out)
            << c.from << "->" << c.to;
    // The two bounds may come in either order and both count as inside: 5 lies between 10 and 1,
    // and 1 passes on the bound itself.
    EXPECT_TRUE(VornCommon::IsClamp(5, 10, 1));
    EXPECT_TRUE(VornCommon::IsClamp(1, 1, 10));
    EXPECT_FALSE(VornCommon::IsClamp(11, 10, 1));
    EXPECT_EQ(VornCommon::Clamp(-1, 0, 5), 0);
    EXPECT_EQ(VornCommon::Clamp(9, 0, 5), 5);
    EXPECT_TRUE(VornCommon::FloatEqual(1.0f, 1.05f, 0.1f));
    // Bits pushed out at one end return at the other, within the width of the argument type, hence
    // the uint8_t values. 0x81 is 1000 0001: rotated left by one it is 0000 0011, rotated right by
    // one it is 1100 0000, and eight steps bring it back unchanged.
    EXPECT_EQ(VornCommon::RecyclingShiftLeft(uint8_t{0x81}, 1), 0x03);
    EXPECT_EQ(VornCommon::RecyclingShiftRight(uint8_t{0x81}, 1), 0xC0);
    EXPECT_EQ(VornCommon::RecyclingShiftLeft(uint8_t{0x81}, 8), 0x81);
    EXPECT_EQ(VornCommon::RecyclingShiftLeft(0x80000001u, 1), 0x00000003u);
    // Counts beyond the width wrap around: 33 steps on 32 bits equal one, so the low bit moves to
    // the top beside the old top bit, now one place lower.
    EXPECT_EQ(VornCommon::RecyclingShiftRight(0x80000001u, 33), 0xC0000000u);
    // The most significant byte comes first whatever the byte order of the host, and Bit4UInt
    // takes its bytes in the same order, so the two undo each other.
    auto bytes = VornCommon::UInt4Bit(0x11223344);
    EXPECT_EQ(bytes, (std::array<uint8_t, 4>{0x11, 0x22, 0x33, 0x44}));
    EXPECT_EQ(VornCommon::Bit4UInt(0x11, 0x22, 0x33, 0x44), 0x11223344u);
    // Red sits in the highest byte and alpha in the lowest, and 0xFF scales to 1.
    EXPECT_EQ(VornCommon::ConverHex2RGBA(0xFF0000FF), (Color{1, 0, 0, 1}));
}

TEST(VornCommonTest, UniqueNamesAreDistinctAcrossThreads) {
    auto first = VornCommon::GetUniqueName("btn");
    auto second = VornCommon::GetUniqueName("btn");
    EXPECT_EQ(first.substr(0, 4), "btn_");
    // The number after the prefix grows by one per call. The plus one can be checked exactly only
    // while nothing else asks for names, so this comes before the threads start.
    EXPECT_EQ(std::stoll(second.substr(4)), std::stoll(first.substr(4)) + 1);
    std::vector<std::thread> threads;
    // Sized before the threads start and never resized after, so each thread appends to its own
    // inner vector and no lock is needed.
    std::vector<std::vector<std::string>> names(4);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 1000; ++i) names[t].push_back(VornCommon::GetUniqueName("n"));
        });
    for (auto& t : threads) t.join();
    std::set<std::string> all;
    for (auto& v : names) all.insert(v.begin(), v.end());
    // The set drops duplicates, so 4 threads times 1000 names reach 4000 only if no two calls got
    // the same number.
    EXPECT_EQ(all.size(), 4000u);
}

TEST(VornCommonTest, TextHelpers) {
    EXPECT_EQ(VornCommon::Concat({"x", "y", "z"}, ", "), "x, y, z");
    EXPECT_EQ(VornCommon::Concat({}, ", "), "");
    EXPECT_EQ(VornCommon::Concat({"only"}, ", "), "only");
    EXPECT_TRUE(VornCommon::IsEmpty(static_cast<const char*>(nullptr)));
    EXPECT_TRUE(VornCommon::IsEmpty(std::string_view{}));
    // Widget is local to this test body, so its full type name carries the enclosing scopes; the
    // fallback for an empty name must give the last part alone.
    struct Widget {};
    EXPECT_EQ(VornCommon::NameOrType<Widget>(""), "Widget");
    EXPECT_EQ(VornCommon::NameOrType<Widget>("w"), "w");
    // What comes back are the capture groups, still as text and without the whole match; a pattern
    // that does not match gives an empty list.
    EXPECT_EQ(VornCommon::Scanf("hp=12/30", R"(hp=(\d+)/(\d+))"),
              (std::vector<std::string>{"12", "30"}));
    EXPECT_TRUE(VornCommon::Scanf("none", R"((\d+))").empty());
    EXPECT_EQ(VornCommon::StringReplace("a1b22", R"(\d+)", "#"), "a#b#");
    {
        // Both patterns leave a bracket open. The helpers must log that and carry on, Scanf with
        // an empty list and StringReplace with its input unchanged, instead of letting a regex
        // exception reach the caller. The scope limits the capture to these two calls.
        engine::LogCapture log;
        EXPECT_TRUE(VornCommon::Scanf("hp=12", "hp=(\\d+").empty());
        EXPECT_EQ(VornCommon::StringReplace("a1", "[0-", "#"), "a1");
        EXPECT_EQ(
            log.Count(engine::LogKind::Error, "VornCommon.Scanf: invalid pattern \"hp=(\\d+\""), 1);
        EXPECT_EQ(log.Count(engine::LogKind::Error, "VornCommon.StringReplace: invalid pattern"),
                  1);
    }
    // The emoji takes four bytes in UTF-8 and counts as illegal, while the Chinese characters, at
    // three bytes each, are accepted.
    EXPECT_TRUE(VornCommon::IsStringIllegal("hi \xF0\x9F\x98\x80"));  // emoji
    EXPECT_FALSE(VornCommon::IsStringIllegal("中文 abc"));
    EXPECT_FALSE(VornCommon::IsStringIllegal("\xED\xA0\x80 lone"));  // an encoded lone surrogate
    EXPECT_EQ(VornCommon::GetIndentByLeven(0, "  "), "");
    EXPECT_EQ(VornCommon::GetIndentByLeven(2, "ab"), "abab");
    // One indent level is four spaces, and the last element ends with a comma and newline like the
    // others.
    EXPECT_EQ(VornCommon::LogCollectionString(std::vector<int>{1, 2}, 1), "    1,\n    2,\n");
    std::map<std::string, double> m{{"a", 1.5}, {"b", 2}};
    EXPECT_EQ(VornCommon::LogDictionaryString(m, 0), "a = 1.5,\nb = 2,\n");
    // The optional callback turns each value into its text: 1.5 is not above 1.6 and prints as
    // small, 2 prints as big.
    EXPECT_EQ(
        VornCommon::LogDictionaryString(m, 0, [](double v) { return v > 1.6 ? "big" : "small"; }),
        "a = small,\nb = big,\n");
}

TEST(VornCommonTest, StringMaps) {
    // An entry without the inner separator is dropped, here "b". In "c=3=4" the value ends at the
    // second '=', so it is "3" and not "3=4".
    auto m = VornCommon::SplitStringStringMap("a=1;b;c=3=4", ';', '=', false);
    EXPECT_EQ(m, (std::map<std::string, std::string>{{"a", "1"}, {"c", "3"}}));
    // The last argument trims spaces around keys and values; the empty entry between the two
    // semicolons is skipped either way it is cut.
    auto t = VornCommon::SplitStringStringMap(" a = 1 ;; b=2", ';', '=', true);
    EXPECT_EQ(t, (std::map<std::string, std::string>{{"a", "1"}, {"b", "2"}}));
    // A repeated key is an error, so a later value cannot silently replace an earlier one.
    EXPECT_THROW(VornCommon::SplitStringStringMap("a=1;a=2", ';', '=', false),
                 std::invalid_argument);
    auto i = VornCommon::SplitIntStringMap("1=x; -2 =y", ';', '=', true);
    EXPECT_EQ(i, (std::map<int, std::string>{{-2, "y"}, {1, "x"}}));
    // The two exceptions tell bad keys apart: "k" is no number at all, while 99999999999 is one
    // that does not fit an int.
    EXPECT_THROW(VornCommon::SplitIntStringMap("k=x", ';', '=', false), std::invalid_argument);
    EXPECT_THROW(VornCommon::SplitIntStringMap("99999999999=x", ';', '=', false),
                 std::out_of_range);
    EXPECT_EQ(VornCommon::ConcatStringStringMap(
                  std::map<std::string, std::string>{{"a", "1"}, {"b", "2"}}, ";", "="),
              "a=1;b=2");
    EXPECT_EQ(VornCommon::ConcatStringStringMap(std::map<std::string, std::string>{}, ";", "="),
              "");
}

TEST(VornCommonTest, DecodeVec3ReadsTwelveBytesAndRefusesLess) {
    engine::LogCapture log;
    // Three floats of four bytes each, x, y and z in that order, make up the twelve bytes.
    std::string raw(12, '\0');
    float xyz[3] = {1.5f, -2.0f, 0.25f};
    std::memcpy(raw.data(), xyz, 12);  // little-endian host
    EXPECT_EQ(VornCommon::DecodeVec3Base64(Base64::Encode(raw)), (Vector3{1.5f, -2.0f, 0.25f}));
    // Bytes after the twelfth are ignored, so longer payloads decode to the same vector.
    EXPECT_EQ(VornCommon::DecodeVec3Base64(Base64::Encode(raw + "extra")),
              (Vector3{1.5f, -2.0f, 0.25f}));
    // These fail for different reasons: valid Base64 of only 8 bytes, text that is not Base64, and
    // nothing at all. The outcome is the same, a zero vector and one logged error that quotes the
    // input.
    for (std::string bad : {Base64::Encode(raw.substr(0, 8)), std::string("***"), std::string()}) {
        EXPECT_EQ(VornCommon::DecodeVec3Base64(bad), Vector3{});
        EXPECT_EQ(log.Count(engine::LogKind::Error, "Exception: " + bad), bad.empty() ? 1 + 0 : 1)
            << bad;
        // Cleared on each pass so that errors from earlier inputs cannot add to the next count;
        // the text sought for the empty input is also the beginning of the earlier ones.
        log.Clear();
    }
}

TEST(VornCommonTest, CollectionsAndEnums) {
    std::map<std::string, std::vector<int>> lists;
    // True means the key was new and a list was made for it; false means the value joined an
    // existing list. DictionarySet reports in the same way, with false for an overwrite.
    EXPECT_TRUE(VornCommon::DictionaryListAdd(lists, std::string("a"), 1));
    EXPECT_FALSE(VornCommon::DictionaryListAdd(lists, std::string("a"), 2));
    EXPECT_EQ(lists["a"], (std::vector<int>{1, 2}));
    std::map<int, int> d;
    EXPECT_TRUE(VornCommon::DictionarySet(d, 1, 10));
    EXPECT_FALSE(VornCommon::DictionarySet(d, 1, 11));
    EXPECT_EQ(d[1], 11);
    engine::LogCapture log;
    // Both lookups miss and return the fallback, but only the one given a message logs, which is
    // why a single warning is expected below.
    EXPECT_EQ(VornCommon::TryGetDictionaryValue(d, 2, -1, "missing 2"), -1);
    EXPECT_EQ(VornCommon::TryGetDictionaryValue(d, 3, -1), -1);
    EXPECT_EQ(log.Count(engine::LogKind::Warning), 1);
    auto groups =
        VornCommon::GroupList(std::vector<int>{1, 2, 3, 4, 5}, [](int v) { return v % 2; });
    // Values keep their input order inside a group, and the callback result is the group key.
    EXPECT_EQ(groups[1], (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(groups[0], (std::vector<int>{2, 4}));
    enum class Kind { A, B };
    // The caller supplies the table of names, as C++ cannot list enumerators by itself. The match
    // is case sensitive, so "b" finds nothing.
    EXPECT_EQ(VornCommon::EnumTryParse<Kind>("B", {{"A", Kind::A}, {"B", Kind::B}}), Kind::B);
    EXPECT_FALSE(VornCommon::EnumTryParse<Kind>("b", {{"A", Kind::A}, {"B", Kind::B}}).has_value());
}

TEST(VornCommonTest, XmlAttributesAndWriter) {
    // One document covers the declaration and comment before the root, both quote styles, a named
    // entity and a numeric reference, where 65 is the code of "A".
    auto node = XmlNode::Parse(
        R"(<?xml version="1.0"?><!-- c --><cfg a="1" b='x &amp; y'><item id="&#65;"/>t</cfg>)");
    ASSERT_TRUE(node);
    EXPECT_EQ(VornCommon::ParseXmlNodeAttribute(*node, "b", "d"), "x & y");
    EXPECT_EQ(VornCommon::ParseXmlNodeAttribute(*node, "z", "d"), "d");
    // The converter is applied to the attribute text, and the fallback is already of the converted
    // type.
    EXPECT_EQ(VornCommon::ParseXmlNodeAttribute(*node, "a", 0,
                                                [](const std::string& s) { return std::stoi(s); }),
              1);
    ASSERT_NE(node->Child("item"), nullptr);
    EXPECT_EQ(*node->Child("item")->Attribute("id"), "A");
    EXPECT_EQ(node->text, "t");
    auto mismatched = XmlNode::Parse("<a><b></a>");
    ASSERT_FALSE(mismatched.ok());
    EXPECT_EQ(mismatched.code(), XmlNode::kMalformed);
    // The offset of a mismatch points at the '>' that closes the end tag: "</a>" starts at 6, so
    // its '>' is at 9.
    EXPECT_EQ(mismatched.message(), "mismatched end tag at offset 9");
    EXPECT_FALSE(XmlNode::Parse(std::string(1000, '<')).ok());
    XmlWriter w;
    // The list is read as name, value, name, value. With an odd count the last name gets an empty
    // value, and '<' and '"' are escaped inside values.
    ASSERT_TRUE(VornCommon::WriteElementAttribute(w, "e", {"k", "v<\"", "last"}));
    EXPECT_EQ(w.str(), R"(<e k="v&lt;&quot;" last="" />)");
}

// An element of 100,000 distinct attributes reads each once, in document order (the check for
// a repeated name walked every earlier one); a repeated name is still refused.
TEST(VornCommonTest, XmlElementOfManyAttributes) {
    constexpr int n = 100000;
    std::string xml = "<e";
    std::vector<std::pair<std::string, std::string>> written;
    for (int i = 0; i < n; ++i) {
        // Names count down while values count up, from a99999="0" to a0="99999", so a reader that
        // returned attributes sorted by name would fail the order check.
        written.emplace_back("a" + std::to_string(n - 1 - i), std::to_string(i));
        xml += " " + written.back().first + "=\"" + written.back().second + "\"";
    }
    // The text so far stops before the end of the tag, so the same long element can be finished
    // twice: here properly, and further down with one more attribute.
    auto node = XmlNode::Parse(xml + "/>");
    ASSERT_TRUE(node);
    EXPECT_TRUE(node->attributes == written);
    EXPECT_EQ(*node->Attribute("a0"), std::to_string(n - 1));
    auto repeated = XmlNode::Parse(xml + " a5='x'/>");
    ASSERT_FALSE(repeated.ok());
    // Only the start of the message is compared, since the offset that follows depends on the
    // length of the generated text.
    EXPECT_EQ(repeated.message().rfind("repeated attribute a5", 0), 0u) << repeated.message();
}

// What the reader refuses beyond what the XML library itself would: references it does not
// know, repeated attributes, anything but one root element, deep nesting and NUL characters.
TEST(VornCommonTest, XmlRefusalsNameTheirReasonAndOffset) {
    // Used for the depth limit: 257 levels read and 258 do not. Each "<a>" takes three bytes, so
    // the offset 771 = 257 * 3 is the start of the first tag too deep.
    auto nested = [](int levels) {
        std::string open, close;
        for (int i = 0; i < levels; ++i) open += "<a>", close += "</a>";
        return open + close;
    };
    // Offsets count bytes from zero. Most point at where the trouble starts, such as the '&' of a
    // bad entity or the second "x" of a repeated attribute; if something is still awaited at the
    // end, the offset is the length of the input, as with 13 for the lone comment.
    const struct {
        // A std::string rather than a C string, because one case holds a NUL and would be cut
        // short there; it is built with its length of 10.
        std::string xml;
        std::string error;  // empty: read
    } cases[] = {
        {"<r>&bogus;</r>", "unknown entity at offset 3"},
        {"<r a='&#xD800;'/>", "bad character reference at offset 6"},
        {"<r>&amp</r>", "unterminated entity at offset 3"},
        {"<r x='1' x='2'/>", "repeated attribute x at offset 9"},
        {"<a/><b/>", "content after the root element at offset 4"},
        {"<a/> tail", "content after the root element at offset 5"},
        {"lead<a/>", "no root element at offset 0"},
        {"<!-- only -->", "no root element at offset 13"},
        {"<a><b/>", "unterminated element at offset 7"},
        // End tags match on the names as written, whatever character they begin with.
        {"<1a></2a>", "mismatched end tag at offset 8"},
        {"<_a></1a>", "mismatched end tag at offset 8"},
        {"<r><1a></_a  ></r>", "mismatched end tag at offset 13"},
        {"<r><a></b  ></r>", "mismatched end tag at offset 11"},
        {"<1a></2a><b/>", "mismatched end tag at offset 8"},
        {std::string("<a>x\0y</a>", 10), "NUL character at offset 4"},
        {nested(257), ""},
        {nested(258), "elements nested too deeply at offset 771"},
    };
    for (const auto& c : cases) {
        auto node = XmlNode::Parse(c.xml);
        if (c.error.empty()) {
            EXPECT_TRUE(node.ok()) << c.xml << ": " << node.message();
        } else {
            // Stops the test if a document reads unexpectedly, before a code and message are asked
            // of a success.
            ASSERT_FALSE(node.ok()) << c.xml;
            EXPECT_EQ(node.code(), XmlNode::kMalformed);
            EXPECT_EQ(node.message(), c.error) << c.xml;
        }
    }
}

// An empty element is written "<e />"; a "/>" inside an attribute value stays as it was.
TEST(VornCommonTest, XmlWriterKeepsAttributeValuesThatLookLikeTagEnds) {
    XmlWriter w;
    ASSERT_TRUE(w.WriteStartElement("r"));
    ASSERT_TRUE(VornCommon::WriteElementAttribute(w, "e", {"k", "a/>b", "l", "\"/>\""}));
    ASSERT_TRUE(w.WriteString("x/>y"));
    w.WriteEndElement();
    auto node = XmlNode::Parse(w.str());
    ASSERT_TRUE(node) << w.str();
    EXPECT_EQ(node->text, "x/>y");
    ASSERT_NE(node->Child("e"), nullptr);
    EXPECT_EQ(node->Child("e")->attributes,
              (std::vector<std::pair<std::string, std::string>>{{"k", "a/>b"}, {"l", "\"/>\""}}));
    // Reading back would succeed with or without the space, so the raw text is searched. The quote
    // belongs to the end of a value, as quotes inside values are written as &quot;.
    EXPECT_NE(w.str().find("\" />"), std::string::npos) << w.str();
}

// Names may begin with a digit, "-" or "." (files of this system have them): they read, and
// what the writer writes of them reads back the same.
TEST(VornCommonTest, XmlNamesBeginningWithADigitDashOrDotRoundTrip) {
    const std::string written =
        R"(<r><Item 1="one" 2="two" /><1001 -x='a' .y="b">t<-/><.z></.z></1001></r>)";
    auto node = XmlNode::Parse(written);
    ASSERT_TRUE(node) << node.message();
    ASSERT_EQ(node->children.size(), 2u);
    EXPECT_EQ(node->children[0].attributes,
              (std::vector<std::pair<std::string, std::string>>{{"1", "one"}, {"2", "two"}}));
    const XmlNode* numbered = node->Child("1001");
    ASSERT_NE(numbered, nullptr);
    EXPECT_EQ(*numbered->Attribute("-x"), "a");
    EXPECT_EQ(*numbered->Attribute(".y"), "b");
    EXPECT_EQ(numbered->text, "t");
    ASSERT_EQ(numbered->children.size(), 2u);
    EXPECT_EQ(numbered->children[0].name, "-");
    EXPECT_EQ(numbered->children[1].name, ".z");
    const auto bytes = reinterpret_cast<const uint8_t*>(written.data());
    // The harness takes bytes with a length, and an empty string is the answer expected for a
    // document it finds nothing to report on.
    EXPECT_EQ(fuzz::RunXmlReaderHarness({bytes, written.size()}), "");

    XmlWriter w;
    ASSERT_TRUE(w.WriteStartElement("r"));
    ASSERT_TRUE(VornCommon::WriteElementAttribute(w, "Item", {"1", "one", "2", "two"}));
    w.WriteEndElement();
    EXPECT_EQ(w.str(), R"(<r><Item 1="one" 2="two" /></r>)");
    auto again = XmlNode::Parse(w.str());
    ASSERT_TRUE(again) << again.message();
    // Compared with the attributes parsed from the handwritten text, which ties the writer and the
    // reader to the same result.
    EXPECT_EQ(again->children[0].attributes, node->children[0].attributes);
}

// What the reader would refuse or the text cannot carry, the writer refuses with its reason
// and writes nothing of; the writer goes on as before.
TEST(VornCommonTest, XmlWriterRefusesWhatWouldNotReadBack) {
    using namespace std::string_literals;
    // Each case starts from an open element r that already has a="1", made in the loop below. The
    // s suffix keeps the NUL inside the strings, which a plain literal passed as a C string would
    // lose.
    const struct {
        const char* what;
        std::function<Result<void>(XmlWriter&)> write;
        std::string error;
    } cases[] = {
        {"empty element name", [](XmlWriter& w) { return w.WriteStartElement(""); },
         "an element name must not be empty"},
        {"space in an element name", [](XmlWriter& w) { return w.WriteStartElement("a b"); },
         "element name \"a b\": ' ' cannot be part of a name"},
        {"NUL in an element name", [](XmlWriter& w) { return w.WriteStartElement("a\0b"s); },
         "element name \"a\\x00b\": '\\x00' cannot be part of a name"},
        {"empty attribute name", [](XmlWriter& w) { return w.WriteAttributeString("", "v"); },
         "an attribute name must not be empty"},
        {"'=' in an attribute name",
         [](XmlWriter& w) { return w.WriteAttributeString("k=v", "v"); },
         "attribute name \"k=v\": '=' cannot be part of a name"},
        {"NUL in a value", [](XmlWriter& w) { return w.WriteAttributeString("k", "a\0b"s); },
         "the value of attribute k holds a NUL character, which XML cannot carry"},
        {"NUL in text", [](XmlWriter& w) { return w.WriteString("a\0b"s); },
         "the text holds a NUL character, which XML cannot carry"},
        {"repeated attribute", [](XmlWriter& w) { return w.WriteAttributeString("a", "2"); },
         "repeated attribute a"},
        {"attribute after content",
         [](XmlWriter& w) {
             // The one case that writes something before the refused call: the text closes the
             // start tag, so no attribute can follow.
             EXPECT_TRUE(w.WriteString("t"));
             return w.WriteAttributeString("k", "v");
         },
         "attribute k comes after the content of its element"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        XmlWriter w;
        ASSERT_TRUE(w.WriteStartElement("r"));
        ASSERT_TRUE(w.WriteAttributeString("a", "1"));
        auto written = c.write(w);
        ASSERT_FALSE(written);
        EXPECT_EQ(written.code(), XmlWriter::kNotWritable);
        EXPECT_EQ(written.message(), c.error);
        const std::string text = w.str();
        // The refused call must leave no trace. The second form belongs to the case that wrote "t"
        // first. Element r was not ended, yet str() gives a complete document with it closed.
        EXPECT_TRUE(text == R"(<r a="1" />)" || text == R"(<r a="1">t</r>)") << text;
    }
    XmlWriter none;
    auto outside = none.WriteAttributeString("k", "v");
    ASSERT_FALSE(outside);
    EXPECT_EQ(outside.message(), "attribute k has no open element");
}

struct FilesTest : ::testing::Test {
    // The process id and test name keep runs in parallel out of each other's folder. The
    // initializer can ask for the current test because gtest sets it before it constructs the
    // fixture.
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("vorn_common_" + std::to_string(::getpid()) + "_" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }
};

TEST_F(FilesTest, WriteReadStreamsAndFolders) {
    auto path = (dir / "t.txt").string();
    ASSERT_TRUE(VornCommon::Write(path, "héllo"));
    // Read with a plain stream because ReadText removes the byte order mark, and this check is
    // about Write having put it at the front.
    std::ifstream in(path, std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(raw, "\xEF\xBB\xBFh\xC3\xA9llo");
    EXPECT_EQ(VornCommon::ReadText(path), "héllo");
    {
        // The scope closes the file, so its bytes are on disk before ReadText opens it. The length
        // is explicit as the UTF-16 text holds NUL bytes: a two-byte mark and two characters of
        // two bytes each make 6.
        std::ofstream u16((dir / "u16.txt").string(), std::ios::binary);
        u16.write("\xFF\xFEh\0i\0", 6);
    }
    EXPECT_EQ(VornCommon::ReadText((dir / "u16.txt").string()), "hi");
    EXPECT_FALSE(VornCommon::ReadText((dir / "none").string()));

    auto s = VornCommon::String2Stream("abcdefgh");
    std::ostringstream out;
    // A buffer of 3 moves the 8 characters as 3, 3 and 2, so the shorter last piece must be copied
    // with its own length.
    VornCommon::CopyTo(s.get(), &out, 3);
    EXPECT_EQ(out.str(), "abcdefgh");
    EXPECT_THROW(VornCommon::CopyTo(s.get(), nullptr, 3), std::invalid_argument);
    std::istringstream closed("x");
    // A stream in a failed state is treated as closed. As std::invalid_argument is also a
    // std::logic_error, the message is what tells this failure from the null one above.
    closed.setstate(std::ios::failbit);
    try {
        VornCommon::CopyTo(&closed, &out, 3);
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "CopyTo() : ObjectDisposed_StreamClosed");
    }
    std::filesystem::create_directories(dir / "b");
    std::filesystem::create_directories(dir / "a" / "deep");
    // Made in the order b, a but expected as a, b. The files in the folder and the nested "deep"
    // are left out: only direct subfolders count.
    EXPECT_EQ(VornCommon::GetSubDirectoryNames(dir.string()), (std::vector<std::string>{"a", "b"}));
}

struct TimeTest : runtime::testing::EngineFixture {
    std::string oldTz;
    void SetUp() override {
        // Copied into a string at once, since the pointer from getenv may no longer be valid after
        // setenv replaces the value.
        if (const char* tz = std::getenv("TZ")) oldTz = tz;
        // In this notation the sign is reversed: CET-1 is one hour ahead of UTC. The C library
        // picks up the new value at the tzset call.
        setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);  // Berlin rules, no zone files needed
        tzset();
        VornDateFormatUtil::SetClock(clock);
    }
    void TearDown() override {
        // The clock is held in static state, so it is taken out here to keep later tests from
        // using the one of this fixture.
        VornDateFormatUtil::SetClock(nullptr);
        if (oldTz.empty())
            unsetenv("TZ");
        else
            setenv("TZ", oldTz.c_str(), 1);
        tzset();
    }
    static int Hour(const LocalDateTime& t) {
        // Rounding down to the day gives local midnight, so what remains is the time of day, cut
        // to whole hours.
        auto day = std::chrono::floor<std::chrono::days>(t);
        return static_cast<int>(std::chrono::duration_cast<std::chrono::hours>(t - day).count());
    }
};

TEST_F(TimeTest, StampsAndLocalDatesUseTheOffsetAtTheInstant) {
    clock->SetUtcNowMs(1751371200123);  // 2025-07-01 12:00:00.123 UTC, summer time in Berlin
    EXPECT_EQ(VornCommon::GetUtcTime(), 1751371200123);
    // The local stamp is the UTC stamp shifted by the offset in force, here two hours or 7,200,000
    // ms.
    EXPECT_EQ(VornCommon::GetLocalTimestamp(), 1751371200123 + 2 * 3600 * 1000);
    EXPECT_EQ(VornCommon::GetTimeStampStr(), "1751371200123");
    EXPECT_EQ(VornCommon::GetFormatUTCTime(), "2025-07-01 12:00:00.123000");
    // Berlin is UTC+1 on the epoch date but UTC+2 in July: the summer date shows 14:00.
    auto summer = VornCommon::ConvertUnixTimeStampToDateTime("1751371200000");
    ASSERT_TRUE(summer);
    EXPECT_EQ(Hour(*summer), 14);
    auto winter =
        VornCommon::ConvertUnixTimeStampToDateTimeSecond("1735732800");  // 2025-01-01 12:00 UTC
    ASSERT_TRUE(winter);
    EXPECT_EQ(Hour(*winter), 13);
    EXPECT_EQ(VornCommon::ConvertUnixTimeStampToDateTimeString("1751371200000"), "14:00:00");
    // Digits followed by other characters are refused as a whole, not read as 12.
    EXPECT_FALSE(VornCommon::ConvertUnixTimeStampToDateTime("12x"));
}

struct SceneTest : runtime::testing::EngineFixture {};

TEST_F(SceneTest, FindsChildrenAndPaths) {
    // The tree is root/a/b/c plus a second "c" directly under root. The shared name shows which of
    // the two a lookup prefers.
    auto root = engine::SceneObject::Create("root");
    auto a = engine::SceneObject::Create("a");
    auto b = engine::SceneObject::Create("b");
    auto c = engine::SceneObject::Create("c");
    auto c2 = engine::SceneObject::Create("c");
    a->SetParent(root.get());
    b->SetParent(a.get());
    c->SetParent(b.get());
    c2->SetParent(root.get());
    EXPECT_EQ(VornCommon::FindTransformInChild(root.get(), "a/b"), b.get());
    EXPECT_EQ(VornCommon::FindTransformInChild(root.get(), "c"), c2.get());  // direct child first
    EXPECT_EQ(VornCommon::FindTransformInChild(a.get(), "c"), c.get());      // then recursively
    EXPECT_EQ(VornCommon::FindObjInChild(root.get(), "zz"), nullptr);
    EXPECT_EQ(VornCommon::FindChildByPath(root.get(), "a/b/c", false), c.get());
    // With the flag set, the path may start at a deeper descendant: b is a child of a, not of
    // root. Without it, the first name must be a direct child.
    EXPECT_EQ(VornCommon::FindChildByPath(root.get(), "b/c", true), c.get());
    EXPECT_EQ(VornCommon::FindChildByPath(root.get(), "a/x/c", false), nullptr);
    EXPECT_EQ(log.Count(engine::LogKind::Error, "FindChildByPath root Error path -> a/x/c\n"), 1);
    EXPECT_EQ(VornCommon::FindChildByPath(nullptr, "a", false), nullptr);
    EXPECT_EQ(log.Count(engine::LogKind::Error, "Null root node"), 1);
    // The given ancestor is left out of the path, whereas the variant without one starts at the
    // topmost object.
    EXPECT_EQ(VornCommon::GetHierarchyPath(c.get(), a.get()), "b/c");
    EXPECT_EQ(VornCommon::GetSceneObjectHierarchyPath(c.get()), "root/a/b/c");

    struct Marker : engine::Component {};
    c->Attach<Marker>();
    EXPECT_NE(VornCommon::FindComponentInObjChild<Marker>(root.get(), "b/c"), nullptr);
    EXPECT_EQ(VornCommon::FindComponentInObjChild<Marker>(root.get(), "nobody"), nullptr);
    EXPECT_EQ(log.Count(engine::LogKind::Warning,
                        "对象 root 的子对象中，没有找到名为 nobody 的 Marker 控件."),
              1);
    // Direct children are marked destroyed at once, with no frame in between, and the object
    // itself stays.
    VornCommon::DestroyChildren(root.get());
    EXPECT_TRUE(a->IsDestroyed());
    EXPECT_TRUE(c2->IsDestroyed());
    EXPECT_FALSE(root->IsDestroyed());
}

TEST(VornGeometryTest, LineCircleAndCamera) {
    // Touches at the segment's end: counted with the tolerance.
    auto touch = VornCommon::LineInterCircle({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, 1.0);
    EXPECT_EQ(touch.count, 1);
    EXPECT_NEAR(touch.ptInter1.x, 1.0f, 1e-5);
    // Heights are ignored: the segment runs at y = 3, further from the centre than the radius of
    // 2, yet it crosses at x = -2 and 2. The work is done in the XZ plane, and the points come
    // back with y = 0, in order from the start of the segment.
    auto through = VornCommon::LineInterCircle({-5, 3, 0}, {5, 3, 0}, {0, 0, 0}, 2.0);
    EXPECT_EQ(through.count, 2);
    EXPECT_NEAR(through.ptInter1.x, -2.0f, 1e-5);
    EXPECT_NEAR(through.ptInter2.x, 2.0f, 1e-5);
    EXPECT_EQ(through.ptInter1.y, 0.0f);
    EXPECT_EQ(VornCommon::LineInterCircle({0, 0, 5}, {1, 0, 5}, {0, 0, 0}, 1.0).count, 0);

    engine::Engine engine(std::make_shared<engine::ManualClock>());
    auto go = engine.CreateSceneObject("camera");
    auto& cam = *go->Attach<engine::Camera>();
    cam.SetPosition({0, 10, 0});
    // The size is half the height of the view, so 10 units cover 1000 pixels and one pixel is 0.01
    // units. The view reaches 5 units to each side, which leaves x = 20 outside.
    cam.SetOrthographicSize(5);
    cam.SetPixelSize(1000, 1000);
    EXPECT_TRUE(VornCommon::IsInView({0, 10, 5}, &cam));
    EXPECT_FALSE(VornCommon::IsInView({0, 10, -5}, &cam));  // in the view's square, but behind
    EXPECT_FALSE(VornCommon::IsInView({20, 10, 5}, &cam));
    EXPECT_FALSE(VornCommon::IsInView({0, 10, 5}, nullptr));
    // The sign is flipped as well as the scale applied: 100 pixels * 0.01 = 1 becomes -1, and -50
    // becomes 0.5.
    EXPECT_EQ(VornCommon::ConvertPixelOffsetToWorldOffset({100, -50}, cam), (Vector2{-1.0f, 0.5f}));
    // Tilted down: the ray through the centre leaves (1, 10, 1) along (1, -1, 2).
    cam.SetPosition({1, 10, 1});
    // With the near plane at zero, the ray starts at the camera position itself, which keeps the
    // expected numbers simple.
    cam.SetNearClipPlane(0);
    ASSERT_TRUE(cam.SetRotation({1, -1, 2}));
    // From height 10 the ray falls by 1 per step and meets y = 0 after 10 steps, at x = 1 + 10 and
    // z = 1 + 2 * 10.
    Vector3 hit = VornCommon::ScreenPointToWorldXZPlane(cam, {500, 500, 0}, 0);
    EXPECT_NEAR(hit.x, 11, 1e-4);
    EXPECT_EQ(hit.y, 0);
    EXPECT_NEAR(hit.z, 21, 1e-4);
}

TEST(VornGeometryTest, BattleLogLinesCarryOpenTags) {
    auto adv = [](char32_t) { return 10.0f; };
    // A line may be filled exactly: three characters of width 10 fit in 30. Tags take no width,
    // and a colour still open at a line break is closed there and opened again on the next line.
    EXPECT_EQ(VornCommon::SplitBattleLogText(30, adv, "abcdefg"),
              (std::vector<std::string>{"abc", "def", "g"}));
    EXPECT_EQ(VornCommon::SplitBattleLogText(30, adv, "ab<color=red>cdef</color>g"),
              (std::vector<std::string>{"ab<color=red>c</color>", "<color=red>def</color>", "g"}));
    // Width is counted per character and not per byte: two characters take 20, and a third would
    // need 30 of the 25 available.
    EXPECT_EQ(VornCommon::SplitBattleLogText(25, adv, "中文字"),
              (std::vector<std::string>{"中文", "字"}));
    EXPECT_TRUE(VornCommon::SplitBattleLogText(30, adv, "").empty());
}

}  // namespace
