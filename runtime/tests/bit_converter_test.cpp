/*
 * Pins down the byte layouts that VBitConverter must produce and accept. Expected bytes are
 * written out by hand for most writers, so a matching mistake in writer and reader cannot hide
 * behind a round trip. The cases cover big-endian numbers, arrays longer or shorter than the
 * value, and text in UTF-8 and little-endian UTF-16, including malformed input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "runtime/bytes/VBitConverter.h"

using namespace vorn::runtime;
using V = std::vector<uint8_t>;

TEST(VBitConverterTest, BigEndianBytesAndBack) {
    EXPECT_EQ(VBitConverter::GetBytes(int32_t{1}), (V{0, 0, 0, 1}));
    EXPECT_EQ(VBitConverter::ToInt(V{0, 0, 0, 1}), 1);
    // The top bit is the sign in two's complement, so 0x8000 must come back negative and not as
    // 32768.
    EXPECT_EQ(VBitConverter::ToShort(V{0x80, 0x00}), -32768);
    EXPECT_EQ(VBitConverter::GetBytes(true), (V{1}));
    EXPECT_EQ(VBitConverter::GetBytes(false), (V{0}));
    EXPECT_EQ(VBitConverter::GetBytes(u'\u4e2d'), (V{0x4e, 0x2d}));
    EXPECT_EQ(VBitConverter::GetBytes(int16_t{-2}), (V{0xff, 0xfe}));
    EXPECT_EQ(VBitConverter::GetBytes(uint16_t{0x1234}), (V{0x12, 0x34}));
    EXPECT_EQ(VBitConverter::GetBytes(uint32_t{0xdeadbeef}), (V{0xde, 0xad, 0xbe, 0xef}));
    EXPECT_EQ(VBitConverter::GetBytes(int64_t{-1}), V(8, 0xff));
    EXPECT_EQ(VBitConverter::GetBytes(uint64_t{0x0102030405060708}), (V{1, 2, 3, 4, 5, 6, 7, 8}));
    // IEEE 754 bits, sign first: 1.0 has a zero fraction and an exponent equal to the bias, 127
    // for float and 1023 for double, giving 0x3f800000 and 0x3ff0000000000000.
    EXPECT_EQ(VBitConverter::GetBytes(1.0f), (V{0x3f, 0x80, 0, 0}));
    EXPECT_EQ(VBitConverter::GetBytes(1.0), (V{0x3f, 0xf0, 0, 0, 0, 0, 0, 0}));

    // Any non-zero byte should count as true, not just the 1 that GetBytes writes.
    EXPECT_TRUE(VBitConverter::ToBool(V{7}));
    EXPECT_FALSE(VBitConverter::ToBool(V{0}));
    EXPECT_EQ(VBitConverter::ToChar(V{0x4e, 0x2d}), u'\u4e2d');
    EXPECT_EQ(VBitConverter::ToUShort(V{0xff, 0xfe}), 0xfffe);
    EXPECT_EQ(VBitConverter::ToUInt(V{0xde, 0xad, 0xbe, 0xef}), 0xdeadbeefu);
    EXPECT_EQ(VBitConverter::ToLong(V(8, 0xff)), -1);
    EXPECT_EQ(VBitConverter::ToULong(V{1, 2, 3, 4, 5, 6, 7, 8}), 0x0102030405060708u);
    EXPECT_EQ(VBitConverter::ToDouble(VBitConverter::GetBytes(-2.5)), -2.5);
    // NaN does not equal itself, so EXPECT_EQ could not check this round trip.
    EXPECT_TRUE(std::isnan(VBitConverter::ToDouble(
        VBitConverter::GetBytes(std::numeric_limits<double>::quiet_NaN()))));
    for (int32_t v : {0, 1, -1, 0x7fffffff, std::numeric_limits<int32_t>::min(), 0x01020304})
        EXPECT_EQ(VBitConverter::ToInt(VBitConverter::GetBytes(v)), v) << v;
    for (int64_t v :
         {int64_t{0}, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()})
        EXPECT_EQ(VBitConverter::ToLong(VBitConverter::GetBytes(v)), v) << v;
}

// An array longer than the value is read from its end: {0x12, 0x34, 0x56} as a short gives 0x3456,
// not 0x1234. One that is too short must throw.
TEST(VBitConverterTest, ReadersLeaveTheArrayAloneAndReadItsLastBytes) {
    const V header{0x00, 0x00, 0x01, 0x02};
    V copy = header;
    EXPECT_EQ(VBitConverter::ToInt(copy), 0x0102);
    EXPECT_EQ(VBitConverter::ToInt(copy), 0x0102);  // a second read sees the same bytes
    EXPECT_EQ(copy, header);
    EXPECT_EQ(VBitConverter::ToShort(V{0x12, 0x34, 0x56}), 0x3456);
    EXPECT_THROW(VBitConverter::ToInt(V{1, 2, 3}), std::invalid_argument);
    EXPECT_THROW(VBitConverter::ToBool(V{}), std::invalid_argument);
    EXPECT_THROW(VBitConverter::ToDouble(V(7, 0)), std::invalid_argument);
}

TEST(VBitConverterTest, Utf8AndUtf16Text) {
    // One character for each UTF-8 length, from one byte to four.
    const std::string text = "a\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80";  // a é 中 😀
    EXPECT_EQ(VBitConverter::GetUTF8StrBytes(text), V(text.begin(), text.end()));
    EXPECT_EQ(VBitConverter::ToUTF8String(VBitConverter::GetUTF8StrBytes(text)), text);
    // Low byte first, unlike the numbers above. The last character, U+1F600, needs a surrogate
    // pair: 0x1F600 - 0x10000 = 0xF600, whose upper ten bits give D83D and lower ten DE00, stored
    // as 3d d8 00 de.
    EXPECT_EQ(VBitConverter::GetUnicodeStrBytes(text),
              (V{'a', 0, 0xe9, 0, 0x2d, 0x4e, 0x3d, 0xd8, 0x00, 0xde}));
    EXPECT_EQ(VBitConverter::ToUnicodeString(VBitConverter::GetUnicodeStrBytes(text)), text);

    const std::string fffd = "\xef\xbf\xbd";
    // The number of replacements matters. A valid start that is cut short counts once, so e4 b8
    // gives one. When the second byte can't follow the first, each byte counts alone: ed allows
    // only 80 to 9f next, so ed a0 80 gives three.
    struct Case {
        V bytes;
        std::string decoded;
    } malformed[] = {
        {{0xff}, fffd},
        {{'a', 0x80, 'b'}, "a" + fffd + "b"},
        {{0xe4, 0xb8}, fffd},                      // cut short: one replacement
        {{0xe4, 0xb8, 'x'}, fffd + "x"},           // the bad byte starts anew
        {{0xc0, 0xaf}, fffd + fffd},               // overlong
        {{0xed, 0xa0, 0x80}, fffd + fffd + fffd},  // an encoded surrogate
        {{0xf4, 0x90, 0x80, 0x80}, fffd + fffd + fffd + fffd},
    };
    for (auto& c : malformed) EXPECT_EQ(VBitConverter::ToUTF8String(c.bytes), c.decoded);

    // The unit after the unpaired surrogate must survive: only the surrogate is replaced and the
    // "a" is still decoded.
    EXPECT_EQ(VBitConverter::ToUnicodeString(V{0x3d, 0xd8, 'a', 0}),
              fffd + "a");                                                  // lone high surrogate
    EXPECT_EQ(VBitConverter::ToUnicodeString(V{'a', 0, 'b'}), "a" + fffd);  // odd trailing byte
    EXPECT_EQ(VBitConverter::ToUnicodeString(V{0x00, 0xdc}), fffd);         // lone low surrogate
}
