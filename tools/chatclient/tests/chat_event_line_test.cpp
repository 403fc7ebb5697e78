/*
 * Checks how an event line is written: plain values pass through, while others come back in quotes
 * with control bytes and malformed UTF-8 escaped. A table covers Value alone, and a chained line
 * shows that Field quotes its text in the same way.
 */
#include <gtest/gtest.h>

#include "tools/chatclient/ChatEventLine.h"

namespace vorn::tools {
namespace {

TEST(ChatEventLineTest, ValuesAreQuotedAndEscapedWhereNeeded) {
    struct Case {
        std::string in, out;
    };
    // The explicit length 5 keeps the bytes after the embedded NUL, which a plain literal would
    // lose. The CSI input is split because a hex escape would otherwise take in the 2 after \x9b.
    const std::vector<Case> cases = {
        {"0:u-1_a.b@s/x", "0:u-1_a.b@s/x"},  // plain: as it is
        {"", "\"\""},
        {"hello world", "\"hello world\""},
        {"say \"hi\" \\o/", "\"say \\\"hi\\\" \\\\o/\""},
        {"a\nb\rc\td", "\"a\\nb\\rc\\td\""},
        {"\x1b[31mred\x1b[0m", "\"\\x1b[31mred\\x1b[0m\""},  // terminal escapes
        {std::string("nul\0x", 5), "\"nul\\x00x\""},
        {"del\x7f", "\"del\\x7f\""},
        {"csi\xc2\x9b"
         "2J",
         "\"csi\\u009b2J\""},  // the C1 control CSI in UTF-8
        {"caf\xc3\xa9 \xe4\xbd\xa0\xe5\xa5\xbd \xf0\x9f\x99\x82",
         "\"caf\xc3\xa9 \xe4\xbd\xa0\xe5\xa5\xbd \xf0\x9f\x99\x82\""},  // kept
        {"bad\xff\xc3", "\"bad\\xff\\xc3\""},                           // not UTF-8, cut off
        {"\xc0\xaf\xed\xa0\x80", "\"\\xc0\\xaf\\xed\\xa0\\x80\""},      // overlong, surrogate
    };
    for (const auto& c : cases) EXPECT_EQ(ChatEventLine::Value(c.in), c.out) << c.in;
}

TEST(ChatEventLineTest, ALineIsTheEventAndItsFields) {
    const auto line = ChatEventLine("message")
                          .Field("conversation", "0:u1")
                          .Field("count", -3)
                          .Field("text", "two\nlines");
    EXPECT_EQ(line.Text(), "message conversation=0:u1 count=-3 text=\"two\\nlines\"");
}

}  // namespace
}  // namespace vorn::tools
