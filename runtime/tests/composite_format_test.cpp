/*
 * Feeds tables of format strings and arguments to CompositeFormat and compares the outcome with
 * literal text or error codes. Format returns a result object: good rows are dereferenced for the
 * text, while bad rows must give one of two codes and a message, so a malformed string comes back
 * as a value. Describe is checked apart, as a bracketed list of its arguments.
 */
#include <gtest/gtest.h>

#include "runtime/common/CompositeFormat.h"

using vorn::runtime::CompositeFormat;
using vorn::runtime::FormatArg;

TEST(CompositeFormatTest, PlaceholdersPatternsAndWidths) {
    struct Case {
        const char* format;
        std::vector<FormatArg> args;
        const char* text;
    } cases[] = {
        {"{0}", {42}, "42"},
        {"{1} {0}", {"a", "b"}, "b a"},
        {"{0}{0}", {7}, "77"},
        {"{0:0.##} {1}", {1.5, "KB"}, "1.5 KB"},
        {"{0:F2}%", {37.5f}, "37.50%"},
        {"{0:00}:{1:00}:{2:00}", {int64_t{1}, int64_t{0}, int64_t{1}}, "01:00:01"},
        {"{0}", {0.1}, "0.1"},
        {"{0}", {true}, "True"},
        {"[{0,4}]", {7}, "[   7]"},
        {"[{0,-4}]", {7}, "[7   ]"},
        {"[{0,3}]", {"舰船"}, "[ 舰船]"},  // padded by characters, not bytes
        {"{{0}} {0}", {1}, "{0} 1"},
        {"a}}b", {}, "a}b"},
        {"{0:x}", {"text"}, "text"},  // a pattern does not change a text
        {"no items", {1, 2}, "no items"},
    };
    for (auto& c : cases) {
        auto r = CompositeFormat::Format(c.format, c.args);
        // Stops the test on an error, because the next line dereferences r, which needs a
        // successful result.
        ASSERT_TRUE(r.ok()) << c.format << ": " << r.message();
        EXPECT_EQ(*r, c.text) << c.format;
    }
}

TEST(CompositeFormatTest, MalformedItemsAndMissingArgumentsAreErrors) {
    struct Case {
        const char* format;
        int code;
    } cases[] = {
        {"{1}", CompositeFormat::kIndexOutOfRange}, {"{0} {1}", CompositeFormat::kIndexOutOfRange},
        {"{", CompositeFormat::kBadFormat},         {"{0", CompositeFormat::kBadFormat},
        {"{0:0.#", CompositeFormat::kBadFormat},    {"{x}", CompositeFormat::kBadFormat},
        {"{}", CompositeFormat::kBadFormat},        {"{-1}", CompositeFormat::kBadFormat},
        {"a}b", CompositeFormat::kBadFormat},       {"{0,}", CompositeFormat::kBadFormat},
        {"{0:{1}}", CompositeFormat::kBadFormat},   {"{99999999999}", CompositeFormat::kBadFormat},
    };
    for (auto& c : cases) {
        // One argument makes 0 the sole valid index, so "{0} {1}" fails on its second item
        // although the first resolves. "{99999999999}" does not fit a 32-bit index and counts as
        // malformed, not as out of range.
        auto r = CompositeFormat::Format(c.format, {"one"});
        ASSERT_FALSE(r.ok()) << c.format;
        EXPECT_EQ(r.code(), c.code) << c.format;
        EXPECT_FALSE(r.message().empty());
    }
}

TEST(CompositeFormatTest, DescribeListsTheArguments) {
    EXPECT_EQ(CompositeFormat::Describe({}), "[]");
    EXPECT_EQ(CompositeFormat::Describe({1, "a", 2.5}), "[1, a, 2.5]");
}
