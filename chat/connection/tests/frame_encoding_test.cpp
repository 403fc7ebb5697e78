#include <gtest/gtest.h>

#include "chat/connection/frame/VImDataBuffer.h"
#include "chat/connection/frame/VLockImMsgEncoding.h"
#include "runtime/digest/VornHexEncipher.h"

using namespace vorn::chat;
using vorn::runtime::VornHexEncipher;

TEST(VLockImMsgEncodingTest, WritesTheHeaderTheServerReads) {
    const auto frame = VLockImMsgEncoding::Encode(
        VImMsgProto(0, 7, 0x01020304, "prod-01", std::vector<uint8_t>{0xAB, 0xCD}));
    EXPECT_EQ(VornHexEncipher::ByteArrayToHexString(frame),
              "0000001C"              // total 28
              "001A"                  // header length 26
              "0000"                  // version 0
              "00000007"              // op
              "01020304"              // seq
              "70726F642D3031000000"  // "prod-01", zero-padded to 10
              "ABCD");
    // No body: exactly the header; a negative seq travels as its two's complement.
    const auto empty = VLockImMsgEncoding::Encode(VImMsgProto(0, 2, -1, "p"));
    ASSERT_EQ(empty.size(), 26u);
    EXPECT_EQ(VornHexEncipher::ByteArrayToHexString({empty.data() + 12, 4}), "FFFFFFFF");

    // What the client writes, the receive side cuts back unchanged.
    VImDataBuffer buffer;
    buffer.AddBuffer(frame);
    VImSocketData cut;
    ASSERT_TRUE(*buffer.GetData(cut));
    EXPECT_EQ(cut.Rep, 7);
    EXPECT_EQ(cut.Seq, 0x01020304);
    EXPECT_EQ(cut.Data, (std::vector<uint8_t>{0xAB, 0xCD}));
}

TEST(VLockImMsgEncodingTest, ProductIdNeverReachesPastItsTenBytes) {
    struct Case {
        std::string id, field;
    } cases[] = {
        {"", ""},
        {"0123456789", "0123456789"},
        {"0123456789AB", "0123456789"},
        // A two-byte character across the limit is left out whole.
        {"012345678\xC3\xA9", "012345678"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VLockImMsgEncoding::ProductIdField(c.id), c.field);
        const auto frame = VLockImMsgEncoding::Encode(VImMsgProto(0, 2, 1, c.id, {{'B'}}));
        ASSERT_EQ(frame.size(), 27u) << c.id;
        EXPECT_EQ(std::string(frame.begin() + 16, frame.begin() + 16 + c.field.size()), c.field);
        for (size_t i = 16 + c.field.size(); i < 26; ++i) EXPECT_EQ(frame[i], 0) << c.id;
        EXPECT_EQ(frame[26], 'B');
    }
}
