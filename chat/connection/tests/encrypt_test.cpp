/*
 * Pins the byte and text formats of CsdkChatConnEncrypt: the encrypted blob, the sign over a map,
 * and the JSON envelope that joins the two. An encrypted blob is a 16-byte vector followed by
 * padded cipher blocks, and the text forms are its Base64. The envelope carries the data, plain or
 * encrypted, and a sign computed over exactly the data text being sent. Round trips alone would
 * not notice a format change made on both sides, so fixed cipher text and fixed signs are checked
 * too. The envelope test replaces the process-wide clock and puts it back at its end.
 */
#include <gtest/gtest.h>

#include <set>

#include "chat/connection/crypto/CsdkChatConnEncrypt.h"
#include "engine/core/Clock.h"
#include "engine/core/LogCapture.h"
#include "runtime/encoding/Base64.h"
#include "runtime/text/VornDateFormatUtil.h"

namespace vorn::chat {
namespace {

using engine::LogCapture;
using engine::LogKind;
// Exactly 16 bytes, the one key length that is accepted.
constexpr const char* kKey = "VornDevKey012345";

TEST(CsdkChatConnEncryptTest, BlobLengthsFollowThePaddedPlainText) {
    struct Case {
        size_t plain;
        size_t blob;
        size_t base64;
    };
    // The blob is 16 vector bytes plus the plain text padded up to the next multiple of 16, and a
    // full block is added when it already fits. So 15 bytes give 16 + 16 = 32, while 16 bytes give
    // 16 + 32 = 48. Base64 turns each started group of 3 bytes into 4 characters: 32 bytes make 11
    // groups, hence 44.
    const Case cases[] = {{0, 32, 44},  {1, 32, 44},  {15, 32, 44}, {16, 48, 64},
                          {17, 48, 64}, {31, 48, 64}, {32, 64, 88}};
    for (const auto& c : cases) {
        const std::string plain(c.plain, 'p');
        auto blob = CsdkChatConnEncrypt::AesEncrypt(plain, kKey);
        ASSERT_TRUE(blob) << c.plain;
        EXPECT_EQ(blob->size(), c.blob) << c.plain;
        const std::string text = CsdkChatConnEncrypt::AesEncryptStr(plain, kKey);
        EXPECT_EQ(text.size(), c.base64) << c.plain;
        auto body = CsdkChatConnEncrypt::AesEncryptBody(plain, kKey);
        ASSERT_TRUE(body);
        EXPECT_EQ(body->size(), c.base64);
        EXPECT_EQ(CsdkChatConnEncrypt::AesDecrypt(text, kKey), plain);
        EXPECT_EQ(CsdkChatConnEncrypt::AesDecryptBody(*body, kKey), plain);
    }
}

TEST(CsdkChatConnEncryptTest, VectorsAreFreshAndDrawnFromTheAlphabetWithoutO) {
    std::set<std::string> vectors;
    std::set<char> seen;
    const std::string plain = "同じ text, twice";
    for (int i = 0; i < 300; ++i) {
        auto blob = CsdkChatConnEncrypt::AesEncrypt(plain, kKey);
        ASSERT_TRUE(blob);
        // The vector travels in clear as the first 16 bytes of the blob, which is where decryption
        // finds it.
        const std::string iv(blob->begin(), blob->begin() + 16);
        vectors.insert(iv);
        for (char c : iv) {
            ASSERT_NE(CsdkChatConnEncrypt::kIvAlphabet.find(c), std::string_view::npos) << c;
            seen.insert(c);
        }
        // AesDecrypt takes Base64 text, so the raw blob has to be encoded first.
        EXPECT_EQ(CsdkChatConnEncrypt::AesDecrypt(runtime::Base64::Encode(*blob), kKey), plain);
    }
    // One repeated vector among the 300 would make the set smaller.
    EXPECT_EQ(vectors.size(), 300u);
    EXPECT_EQ(CsdkChatConnEncrypt::kIvAlphabet.size(), 60u);
    EXPECT_EQ(seen.count('O') + seen.count('o'), 0u);
    // 4800 draws reach every one of the 60 characters.
    EXPECT_EQ(seen.size(), 60u);
}

TEST(CsdkChatConnEncryptTest, KnownCipherTextDecryptsAndFailuresAreValues) {
    // "hello" under the key with the vector "ABCDEFGHIJKLMNPQ".
    const std::string known = "QUJDREVGR0hJSktMTU5QUcmvna0UyktwpeTkKhQydtU=";
    // The fixed text holds the vector and one cipher block, so it fails if the layout, key use or
    // padding changes, even when both directions change together.
    EXPECT_EQ(CsdkChatConnEncrypt::AesDecrypt(known, kKey), "hello");

    struct Case {
        std::string text;
        std::string key;
        std::string why;
    };
    // 16 bytes are a vector with no block after it; 40 bytes leave 24 after the vector, which is
    // one and a half blocks. The key that differs in its last character has a valid length, so it
    // gets as far as the padding check.
    const Case cases[] = {
        {"not base64 at all!", kKey, "not Base64"},
        {runtime::Base64::Encode(std::string(16, 'A')), kKey, "not a vector and whole blocks"},
        {runtime::Base64::Encode(std::string(40, 'A')), kKey, "not a vector and whole blocks"},
        {known, "VornDevKey012346", "bad padding"},
        {known, "short", "16 bytes"},
    };
    for (const auto& c : cases) {
        auto result = CsdkChatConnEncrypt::Decrypt(c.text, c.key);
        ASSERT_FALSE(result.ok()) << c.why;
        EXPECT_NE(result.message().find(c.why), std::string::npos) << result.message();
        // Capturing starts after the Decrypt call above, so the count covers AesDecrypt alone: it
        // turns the error value into an empty string and one logged error.
        LogCapture log;
        EXPECT_EQ(CsdkChatConnEncrypt::AesDecrypt(c.text, c.key), "");
        EXPECT_EQ(log.Count(LogKind::Error), 1) << c.why;
    }
}

TEST(CsdkChatConnEncryptTest, KeysMustBeSixteenUtf8Bytes) {
    struct Case {
        std::string key;
        bool accepted;
    };
    const Case cases[] = {
        {"0123456789abcdef", true},   {"0123456789abcde", false},
        {"0123456789abcdefg", false}, {"0123456789abcdeé", false},  // 16 characters, 17 bytes
        {"0123456789abcdé", true},                                  // 15 characters, 16 bytes
    };
    for (const auto& c : cases) {
        LogCapture log;
        EXPECT_EQ(CsdkChatConnEncrypt::AesEncrypt("x", c.key).has_value(), c.accepted) << c.key;
        // An empty string can stand for failure here because even empty plain text encrypts to 44
        // characters.
        EXPECT_EQ(CsdkChatConnEncrypt::AesEncryptStr("x", c.key).empty(), !c.accepted) << c.key;
        EXPECT_EQ(CsdkChatConnEncrypt::AesEncryptBody("x", c.key).has_value(), c.accepted);
        // Each of the three calls above logs its own key error, hence 3 for a refused key.
        EXPECT_EQ(log.Count(LogKind::Error, "key error"), c.accepted ? 0 : 3) << c.key;
    }
}

TEST(CsdkChatConnEncryptTest, SignSortsByCodeUnitAndEmptiesTheMap) {
    // By code unit 'B' (0x42) comes before 'a' (0x61) and 'b' (0x62), so the signing order is B,
    // a, b. A sort that ignored case would give another sign.
    CsdkChatConnEncrypt::SignMap map{{"b", "2"}, {"a", "1"}, {"B", "3"}};
    EXPECT_EQ(CsdkChatConnEncrypt::Sign(map, "k"), "AE97354D66A1A3318F174FF91A7228EF");
    EXPECT_TRUE(map.empty());
    // Sign emptied the first map, so every further call needs a map of its own.
    CsdkChatConnEncrypt::SignMap same{{"B", "3"}, {"a", "1"}, {"b", "2"}};
    EXPECT_EQ(CsdkChatConnEncrypt::SignSample(same, "k"), "AE97354D66A1A3318F174FF91A7228EF");
    CsdkChatConnEncrypt::SignMap absent{{"a", std::nullopt}};
    CsdkChatConnEncrypt::SignMap blank{{"a", ""}};
    // A key without a value is signed like one with an empty value; it is not skipped.
    EXPECT_EQ(CsdkChatConnEncrypt::SignObject(absent, "k"), CsdkChatConnEncrypt::Sign(blank, "k"));
    CsdkChatConnEncrypt::SignMap empty;
    // An empty map is no error and still yields a full 32-character sign.
    EXPECT_EQ(CsdkChatConnEncrypt::Sign(empty, "k"), "8CE4B16B22B58894AA86C421E8759DF3");
}

TEST(CsdkChatConnEncryptTest, JsonEnvelopeIsSignedOverDataProductIdAndTimestamp) {
    auto clock = std::make_shared<engine::ManualClock>();  // 1767225600000
    // The clock is shared by the whole process; with it fixed, the timestamp and therefore the
    // sign are constants.
    runtime::VornDateFormatUtil::SetClock(clock);
    const std::string sign = "0C928BEFA01F19CA80160076A2A4A603";
    EXPECT_EQ(CsdkChatConnEncrypt::SignSafe(kKey, "x", "10001", "1767225600000"), sign);
    EXPECT_EQ(
        CsdkChatConnEncrypt::Json("x", "10001", kKey, false),
        R"({"sign":")" + sign + R"(","productId":"10001","data":"x","timestamp":"1767225600000"})");
    // Empty data, and a bad key when encryption is asked for, both give an empty text instead of
    // an envelope.
    EXPECT_EQ(CsdkChatConnEncrypt::Json("", "10001", kKey, false), "");
    EXPECT_EQ(CsdkChatConnEncrypt::Json("x", "10001", "bad key", true), "");

    auto encoded = CsdkChatConnEncrypt::Json(R"({"a":1})", "10001", kKey, true);
    ASSERT_TRUE(encoded);
    const CsdkObject envelope = CsdkObject::parse(*encoded);
    const std::string data = envelope["data"];
    EXPECT_EQ(CsdkChatConnEncrypt::AesDecrypt(data, kKey), R"({"a":1})");
    // The sign covers the encrypted text, not the JSON inside it. That text differs on every call
    // because of its fresh vector, so the expected sign is computed from the envelope's own data.
    EXPECT_EQ(envelope["sign"],
              CsdkChatConnEncrypt::SignSafe(kKey, data, "10001", "1767225600000"));

    auto value = CsdkChatConnEncrypt::Json(CsdkObject{{"n", 1}}, "10001", kKey);
    ASSERT_TRUE(value);
    const CsdkObject valueEnvelope = CsdkObject::parse(*value);
    // An object passed in is embedded as JSON, not as a quoted string, and the sign is taken over
    // its compact text.
    EXPECT_EQ(valueEnvelope["data"], (CsdkObject{{"n", 1}}));
    EXPECT_EQ(valueEnvelope["sign"],
              CsdkChatConnEncrypt::SignSafe(kKey, R"({"n":1})", "10001", "1767225600000"));

    EXPECT_EQ(CsdkChatConnEncrypt::GetTimeStampStr(), "1767225600000");
    EXPECT_EQ(CsdkChatConnEncrypt::GetTimeStampStrSecond(), "1767225600");
    EXPECT_EQ(CsdkChatConnEncrypt::GetTimeStamp(), 1767225600000);
    // Without this, later tests in the same process would keep reading the fixed time.
    runtime::VornDateFormatUtil::SetClock(nullptr);
}

}  // namespace
}  // namespace vorn::chat
